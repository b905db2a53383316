// The timer component: a precise Qt timer that calls its handler.
#pragma once

#include "platform/vcl/Component.h"

#include <functional>
#include <memory>

class QTimer;

namespace vcl {

// A timer component: calls OnTimer every Interval milliseconds on the thread that created it,
// through that thread's Qt event loop. A precise timer, 10 ms unless told otherwise, enabled
// from its creation. It runs while it is enabled, has an interval above 0 and an OnTimer
// handler, and a Qt application object exists (without one nothing could deliver a firing).
// An error that OnTimer raises goes to the default error display (handleException); the
// timer goes on.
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

    // Whether the Qt timer behind it is running: what the settings above add up to.
    bool isRunning() const noexcept;

    // One firing, as the event loop makes it: calls OnTimer through the default error display.
    // A firing that comes while the previous one is still running (from a modal box its
    // handler or its error opened) is skipped, so a failing handler shows one box, not a pile.
    // Tests call it to fire the timer by hand.
    void fire();

private:
    void update();

    bool enabled_ = true;
    bool firing_ = false;
    int interval_ = 10;
    std::function<void()> onTimer_;
    std::unique_ptr<QTimer> timer_;
};

} // namespace vcl
