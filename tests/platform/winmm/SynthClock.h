// A clock that tests move by hand, and rendering into memory that moves it as a real output's
// frames would pass.
#pragma once

#include "platform/winmm/AudioOutput.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace winmm::test {

// The synthesizer's clock in a test (SynthOptions::clock): it moves only when the test says.
class HandClock {
public:
    using Clock = std::chrono::steady_clock;

    Clock::time_point now() const {
        std::lock_guard lock(mutex_);
        return now_;
    }

    void set(Clock::time_point time) {
        std::lock_guard lock(mutex_);
        now_ = time;
    }

    std::function<Clock::time_point()> function() {
        return [this] { return now(); };
    }

private:
    mutable std::mutex mutex_;
    Clock::time_point now_ = Clock::time_point(std::chrono::hours(1));
};

// Renders an output in blocks of 512 frames, setting the clock before each block to the time
// of its first frame, counted from the clock's time when this was made: an output that renders
// each block the moment its frames are due.
class PacedRendering {
public:
    PacedRendering(MemoryAudio& audio, HandClock& clock)
        : audio_(audio), clock_(clock), start_(clock.now()) {}

    // The next frames, interleaved left and right; shorter when the output closes meanwhile.
    std::vector<float> render(int frames) {
        std::vector<float> sound;
        for (int done = 0; done < frames; done += blockFrames) {
            clock_.set(timeOf(rendered_));
            const std::vector<float> block = audio_.render(std::min(blockFrames, frames - done));
            if (block.empty()) {
                break;
            }
            sound.insert(sound.end(), block.begin(), block.end());
            rendered_ += static_cast<std::int64_t>(block.size() / 2);
        }
        return sound;
    }

    // The time of a frame of this output, counted from its first.
    HandClock::Clock::time_point timeOf(std::int64_t frame) const {
        const double nanoseconds =
            std::ceil(1e9 * static_cast<double>(frame) / audio_.sampleRate());
        return start_ + std::chrono::nanoseconds(static_cast<std::int64_t>(nanoseconds));
    }

    std::int64_t rendered() const { return rendered_; }

    static constexpr int blockFrames = 512;

private:
    MemoryAudio& audio_;
    HandClock& clock_;
    HandClock::Clock::time_point start_;
    std::int64_t rendered_ = 0;
};

} // namespace winmm::test
