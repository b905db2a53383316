// Where a time falls in the frames an audio output renders, so that an event handed over in
// the middle of a block sounds in the middle of a later one.
#pragma once

#include <chrono>
#include <cstdint>

namespace winmm {

// The frames of one output on the steady clock. An output renders ahead, in blocks, when its
// buffer has room; the blocks come at uneven moments, and a burst of them that fills the buffer
// when it starts. Frame n stands for the time origin + n / rate, where the origin is the
// earliest that any block's moment of rendering has put it, and at first the first block's
// moment less the buffer's length: no block comes before its frames' time, so an event that is
// given a frame its latency later is never given one already rendered, provided the latency is
// longer than a block; and the burst at the start does not move the origin, nor the events
// placed before it ends. The origin creeps later by a thousandth of the time rendered, down to
// the blocks' moments again, so that it follows an output whose clock runs slower than the
// steady clock.
class SynthFrameClock {
public:
    using Clock = std::chrono::steady_clock;

    // bufferFrames: how far ahead of its time the output renders, at most, in steady play.
    SynthFrameClock(double sampleRate, int bufferFrames)
        : rate_(sampleRate), bufferFrames_(bufferFrames) {}

    // A new output: its first block starts the count of frames.
    void restart() { started_ = false; }

    // The output is about to render a block, at `now`.
    void beginBlock(Clock::time_point now);
    // It has rendered `frames` frames.
    void endBlock(int frames);

    // The frame of the block begun at which `time` falls: negative when before the block.
    std::int64_t frameOf(Clock::time_point time) const;

private:
    Clock::duration framesToTime(std::int64_t frames) const;

    double rate_;
    int bufferFrames_;
    bool started_ = false;
    Clock::time_point origin_;
    std::int64_t rendered_ = 0;
    int lastBlock_ = 0;
};

} // namespace winmm
