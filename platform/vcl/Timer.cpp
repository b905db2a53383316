// The timer component over a precise Qt timer.
#include "platform/vcl/Timer.h"

#include "platform/vcl/ExceptionHandler.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

namespace vcl {

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(std::make_unique<QTimer>()) {
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(interval_);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { fire(); });
}

TTimer::~TTimer() = default;

void TTimer::setEnabled(bool enabled) {
    enabled_ = enabled;
    update();
}

void TTimer::setInterval(int milliseconds) {
    interval_ = std::max(milliseconds, 0);
    timer_->setInterval(interval_);
    update();
}

void TTimer::setOnTimer(std::function<void()> onTimer) {
    onTimer_ = std::move(onTimer);
    update();
}

bool TTimer::isRunning() const noexcept {
    return timer_->isActive();
}

void TTimer::fire() {
    if (!onTimer_ || firing_) {
        return;
    }
    firing_ = true;
    runGuarded(onTimer_);
    firing_ = false;
}

void TTimer::update() {
    const bool run = enabled_ && interval_ > 0 && onTimer_ && QCoreApplication::instance();
    if (run && !timer_->isActive()) {
        timer_->start();
    } else if (!run) {
        timer_->stop();
    }
}

} // namespace vcl
