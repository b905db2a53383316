// What an off-line rendering plays: the messages of a span timed through the tempo map, the
// sound of each channel from before it, and the notes that ring on past its end.
#include "midi/SoundScore.h"

#include "tests/midi/SmfBuilder.h"

#include <cmath>
#include <gtest/gtest.h>

namespace ringscribe {
namespace {

using test::SmfBuilder;
using test::TrackBody;

// At 96 ticks a quarter, 120 beats a minute up to tick 192 and 60 from there (a tick 5208 µs,
// then 10417 µs). Track 0: program 40 on channel 1, a note at 0 (a quarter), a bend at 150, a
// note at 180 that ends at 300, a note at 400. Track 1: program 10 on channel 2 and a note at
// 200 on channel 2; a note on channel 3 at 96.
SmfContents song() {
    SmfContents contents;
    const SmfBuilder file = SmfBuilder()
                                .header(1, 2, 96)
                                .track(TrackBody()
                                           .tempo(0, 500000)
                                           .raw({0x00, 0xC0, 40})
                                           .noteOn(0, 0, 60)
                                           .noteOff(96, 0, 60)
                                           .raw({54, 0xE0, 0x00, 0x50})
                                           .noteOn(30, 0, 62)
                                           .tempo(12, 1000000)
                                           .noteOff(108, 0, 62)
                                           .noteOn(100, 0, 64)
                                           .noteOff(96, 0, 64)
                                           .endOfTrack())
                                .track(TrackBody()
                                           .raw({0x00, 0xC1, 10})
                                           .noteOn(96, 2, 50)
                                           .noteOff(48, 2, 50)
                                           .noteOn(56, 1, 70)
                                           .noteOff(48, 1, 70)
                                           .endOfTrack());
    decodeSmfBytes(file.bytes(), contents);
    return contents;
}

// The time of `tick` from tick `from`, in whole microseconds.
std::int64_t microsAt(std::int64_t tick, std::int64_t from = 0) {
    const auto exact = [](std::int64_t t) {
        return t <= 192 ? t * 500000.0 / 96 : 1e6 + static_cast<double>(t - 192) * 1e6 / 96;
    };
    return std::llround(exact(tick) - exact(from));
}

TEST(SoundScore, TimesTheWholeSongThroughItsTempoChanges) {
    const SmfContents contents = song();
    EXPECT_EQ(lastNoteEnd(contents), 496);
    const SoundScore score = songScore(contents, {0, 496});
    const std::vector<ScoreMessage> expected{{0, 0xC0, 40, 0},
                                             {0, 0x90, 60, 100},
                                             {0, 0xC1, 10, 0},
                                             {microsAt(96), 0x80, 60, 0x40},
                                             {microsAt(96), 0x92, 50, 100},
                                             {microsAt(144), 0x82, 50, 0x40},
                                             {microsAt(150), 0xE0, 0x00, 0x50},
                                             {microsAt(180), 0x90, 62, 100},
                                             {microsAt(200), 0x91, 70, 100},
                                             {microsAt(248), 0x81, 70, 0x40},
                                             {microsAt(300), 0x80, 62, 0x40},
                                             {microsAt(400), 0x90, 64, 100},
                                             {microsAt(496), 0x80, 64, 0x40}};
    EXPECT_EQ(score.messages, expected);
    EXPECT_EQ(score.lengthMicros, microsAt(496));
}

// From tick 160 to 250 of channel 1: the program and the bend from before come first, the
// note before is passed over, the note sounding at the end ends at its own time, the note after
// never starts.
TEST(SoundScore, SpanOfOnePartStartsWithItsSoundAndLetsItsLastNoteRingOn) {
    const SoundScore score = songScore(song(), {160, 250}, PartId{0, 1});
    const std::vector<ScoreMessage> expected{{0, 0xC0, 40, 0},
                                             {0, 0xE0, 0x00, 0x50},
                                             {microsAt(180, 160), 0x90, 62, 100},
                                             {microsAt(300, 160), 0x80, 62, 0x40}};
    EXPECT_EQ(score.messages, expected);
    EXPECT_EQ(score.lengthMicros, microsAt(250, 160));
}

TEST(SoundScore, PartOfAWholeTrackTakesEveryChannel) {
    const SoundScore score = songScore(song(), {0, 496}, PartId{1, std::nullopt});
    ASSERT_EQ(score.messages.size(), 5U);
    EXPECT_EQ(score.messages[1], (ScoreMessage{microsAt(96), 0x92, 50, 100}));
    EXPECT_EQ(score.messages[3], (ScoreMessage{microsAt(200), 0x91, 70, 100}));
}

} // namespace
} // namespace ringscribe
