// The timer component over a monotonic timer file descriptor watched by the Qt event loop.
#include "platform/vcl/Timer.h"

#include "platform/vcl/ExceptionHandler.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <system_error>
#include <unistd.h>

namespace vcl {

namespace {

timespec toTimespec(std::chrono::nanoseconds duration) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(duration);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}

} // namespace

TTimer::TTimer(TComponent* owner)
    : TComponent(owner), descriptor_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (descriptor_ < 0) {
        throw std::system_error(errno, std::generic_category(), "timerfd_create");
    }
}

TTimer::~TTimer() {
    notifier_.reset();
    close(descriptor_);
}

void TTimer::setEnabled(bool enabled) {
    enabled_ = enabled;
    update();
}

void TTimer::setInterval(int milliseconds) {
    interval_ = std::max(milliseconds, 0);
    update(true);
}

void TTimer::setOnTimer(std::function<void()> onTimer) {
    onTimer_ = std::move(onTimer);
    update();
}

void TTimer::setNextFiring(std::chrono::steady_clock::time_point when) {
    if (running_) {
        // An absolute time of 0 would disarm the timer; the clock's epoch is long past anyway.
        arm(std::max(when.time_since_epoch(), std::chrono::nanoseconds{1}), true);
    }
}

void TTimer::fire() {
    if (!onTimer_ || firing_) {
        return;
    }
    firing_ = true;
    runGuarded(onTimer_);
    firing_ = false;
}

void TTimer::update(bool restart) {
    const bool run = enabled_ && interval_ > 0 && onTimer_ && QCoreApplication::instance();
    if (run && (!running_ || restart)) {
        if (!notifier_) {
            notifier_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Read);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { expired(); });
        }
        arm(std::chrono::milliseconds(interval_), false);
    } else if (!run && running_) {
        arm({}, false);
    }
    running_ = run;
}

// A first expiry of 0 disarms the timer and forgets any expiry not yet read.
void TTimer::arm(std::chrono::nanoseconds first, bool absolute) {
    itimerspec setting{};
    setting.it_value = toTimespec(first);
    if (first.count() > 0) {
        setting.it_interval = toTimespec(std::chrono::milliseconds(interval_));
    }
    timerfd_settime(descriptor_, absolute ? TFD_TIMER_ABSTIME : 0, &setting, nullptr);
}

// An expiry re-armed or disarmed before the event loop came to it reads nothing: no firing.
// Expiries that piled up while the loop was busy make one firing, as a late timer would.
void TTimer::expired() {
    std::uint64_t expiries = 0;
    if (read(descriptor_, &expiries, sizeof expiries) == static_cast<ssize_t>(sizeof expiries)) {
        fire();
    }
}

} // namespace vcl
