// The timer component: a Qt event-loop timer, precise to the microsecond, that calls its handler.
#pragma once

#include "platform/vcl/Component.h"

#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace vcl {

// A timer component: calls OnTimer every Interval milliseconds on the thread that created it,
// through that thread's Qt event loop. 10 ms unless told otherwise, enabled from its creation.
// It runs while it is enabled, has an interval above 0 and an OnTimer handler, and a Qt
// application object exists (without one nothing could deliver a firing). An error that
// OnTimer raises goes to the default error display (handleException); the timer goes on.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const noexcept { return enabled_; }
    void setEnabled(bool enabled);
    // Milliseconds between firings; 0 stops the timer. A negative interval is taken as 0.
    // Setting it restarts a running timer from now, so that the next firing comes that long
    // after the call.
    int Interval() const noexcept { return interval_; }
    void setInterval(int milliseconds);
    void setOnTimer(std::function<void()> onTimer);

    // Makes the next firing of a running timer come at `when` on the steady clock (at once if
    // that has passed) rather than an Interval from now; the firings after it come every
    // Interval. For a handler that knows to the microsecond when it must run next: a wait of
    // whole milliseconds, counted from a firing that came at some fraction of one, would wake
    // it up to a millisecond late.
    void setNextFiring(std::chrono::steady_clock::time_point when);

    // Whether the timer is running: what the settings above add up to.
    bool isRunning() const noexcept { return running_; }

    // One firing, as the event loop makes it: calls OnTimer through the default error display.
    // A firing that comes while the previous one is still running (from a modal box its
    // handler or its error opened) is skipped, so a failing handler shows one box, not a pile.
    // Tests call it to fire the timer by hand.
    void fire();

private:
    // Starts or stops the timer as the settings say; `restart` starts a running one anew.
    void update(bool restart = false);
    void arm(std::chrono::nanoseconds first, bool absolute);
    void expired();

    bool enabled_ = true;
    bool firing_ = false;
    bool running_ = false;
    int interval_ = 10;
    std::function<void()> onTimer_;
    // A timer file descriptor of the monotonic clock, on which the steady clock runs: it
    // wakes the event loop at the nanosecond asked, where Qt's own timers keep whole
    // milliseconds. Watched once the timer first runs, when an event loop can exist.
    int descriptor_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace vcl
