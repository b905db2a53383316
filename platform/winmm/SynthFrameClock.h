// Where a time falls in the frames an audio output renders, so that an event handed over in
// the middle of a block sounds in the middle of a later one.
#pragma once

#include <chrono>
#include <cstdint>

namespace winmm {

// The frames of one output on the steady clock. An output renders ahead, in blocks, when its
// buffer has room: at uneven moments, and in a burst that fills the buffer when it starts. Frame
// n stands for the time origin + n / rate. The origin is the earliest that any block's moment
// of rendering puts it (the moment less the time of the frames before the block): no block
// comes before its frames' time, so an event given a frame its latency later is never given one
// already rendered, provided the latency is longer than a block. The first block puts it
// `startAhead` frames earlier still, so that the message that opened the output, handed over
// while the output was opening, does not fall in the first block, ahead of the burst. How long
// after the first block the next ones come varies from one start to the next (by 10 ms on a
// sound server), and so does the latency the start sets; but every note must follow the first
// at that same latency, also in the first seconds. So the origin creeps later by no more than a
// ten-thousandth of the time rendered, down to the blocks' moments again: enough to follow an
// output whose clock runs slower than the steady clock (audio devices keep far closer), yet
// the latency changes by at most 1.2 ms in 12 s.
class SynthFrameClock {
public:
    using Clock = std::chrono::steady_clock;

    SynthFrameClock(double sampleRate, int startAhead)
        : rate_(sampleRate), startAhead_(startAhead) {}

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
    int startAhead_;
    bool started_ = false;
    Clock::time_point origin_;
    std::int64_t rendered_ = 0;
    int lastBlock_ = 0;
};

} // namespace winmm
