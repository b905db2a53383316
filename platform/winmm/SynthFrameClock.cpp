// The frames of an audio output placed on the steady clock.
#include "platform/winmm/SynthFrameClock.h"

#include <algorithm>
#include <cmath>

namespace winmm {

namespace {

// How much later the origin may move for each second rendered: beyond the difference between
// an audio device's clock and the steady clock, far below a change of latency that a listener
// hears. A tenfold creep made a start's latency shrink by 11.6 ms over its first 12 s.
constexpr double originCreep = 0.0001;

} // namespace

SynthFrameClock::Clock::duration SynthFrameClock::framesToTime(std::int64_t frames) const {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(frames) / rate_));
}

void SynthFrameClock::beginBlock(Clock::time_point now) {
    if (!started_) {
        started_ = true;
        origin_ = now - framesToTime(startAhead_);
        rendered_ = 0;
        lastBlock_ = 0;
        return;
    }
    const auto creep = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(originCreep * static_cast<double>(lastBlock_) / rate_));
    origin_ = std::min(now - framesToTime(rendered_), origin_ + creep);
}

void SynthFrameClock::endBlock(int frames) {
    rendered_ += frames;
    lastBlock_ = frames;
}

std::int64_t SynthFrameClock::frameOf(Clock::time_point time) const {
    const std::chrono::duration<double> sinceOrigin = time - origin_;
    return static_cast<std::int64_t>(std::floor(sinceOrigin.count() * rate_)) - rendered_;
}

} // namespace winmm
