// Where the frames of an audio output fall on the clock: the start ahead, the burst at the
// start, late and early blocks, and the creep towards a slower output.
#include "platform/winmm/SynthFrameClock.h"

#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using winmm::SynthFrameClock;
using namespace std::chrono_literals;

// A frame a millisecond; blocks of 10 frames; a new output placed a block ahead.
constexpr double rate = 1000;
constexpr int block = 10;

// Blocks each begun when its first frame is due, the first at 0.
std::vector<int> onTime(int blocks) {
    std::vector<int> moments;
    for (int i = 0; i < blocks; ++i) {
        moments.push_back(i * block);
    }
    return moments;
}

struct Blocks : ringscribe::test::NamedCase {
    std::vector<int> moments; // in milliseconds after the first block's
    std::chrono::microseconds time;
    std::int64_t frame; // of the output, counted from its first
};

class FrameOfATime : public testing::TestWithParam<Blocks> {};

TEST_P(FrameOfATime, FollowsTheBlocksMoments) {
    const Blocks& row = GetParam();
    const SynthFrameClock::Clock::time_point start(1h);
    SynthFrameClock clock(rate, block);
    std::int64_t rendered = 0;
    for (std::size_t i = 0; i < row.moments.size(); ++i) {
        if (i > 0) {
            clock.endBlock(block);
            rendered += block;
        }
        clock.beginBlock(start + std::chrono::milliseconds(row.moments[i]));
    }
    EXPECT_EQ(clock.frameOf(start + row.time) + rendered, row.frame);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FrameOfATime,
    testing::Values(
        // A time falls a block (10 ms) later than the first block's moment puts it.
        Blocks{"TheFirstBlockPlacesTheFramesABlockAhead", {0}, 25500us, 35},
        // Two blocks at once, as an output that starts fills its buffer: no change.
        Blocks{"ABurstWithinTheStartAheadMovesNothing", {0, 0}, 25500us, 35},
        // The second block 5 ms late: its frames are not placed later.
        Blocks{"ALateBlockMovesNothing", {0, 15}, 25500us, 35},
        // Three blocks at once: the third is 20 ms ahead of its frames, further than the start
        // allowed for; the time falls 10 frames later, so that it is not in a block already
        // rendered.
        Blocks{"ABlockFurtherAheadMovesTheFramesLater", {0, 0, 0}, 25500us, 45},
        // Two seconds of blocks on time: the start ahead has crept back by a ten-thousandth of
        // the time rendered (0.199 of its 10 ms), so the latency stays as the start set it.
        Blocks{"TheStartAheadCreepsBackSlowlyWhileTheBlocksComeOnTime", onTime(200), 2005100us,
               2014}),
    ringscribe::test::CaseName());

} // namespace
