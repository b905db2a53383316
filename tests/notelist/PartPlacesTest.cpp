// Where a part plays: its notes over the song's columns, its first note, and times as m:ss.
#include "notelist/PartPlaces.h"

#include "tests/notelist/Arrangement.h"
#include "tests/support/NamedCase.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace ringscribe::test {
namespace {

// A song of 800 ticks at 100 ticks a quarter, 120 beats a minute up to tick 400 and 240 from
// there: a tempo track that ends at tick 800, and the voices in a second track. Eight columns
// are 100 ticks each.
SmfContents songOf(const std::vector<Voice>& voices) {
    SmfContents song;
    // Tempo and end-of-track times are deltas, so 400 and 400 more put the end at tick 800. The
    // notes of every row below end by then, which keeps a column at 100 ticks.
    decodeSmfBytes(SmfBuilder()
                       .header(1, 2, 100)
                       .track(TrackBody().tempo(0, 500000).tempo(400, 250000).endOfTrack(400))
                       .track(trackOf("", voices))
                       .bytes(),
                   song);
    return song;
}

constexpr std::optional<KeySpan> silent = std::nullopt;

// Both ends are included: keys(60, 60) is a column with one key sounding, not an empty one.
std::optional<KeySpan> keys(std::uint8_t lowest, std::uint8_t highest) {
    return KeySpan{lowest, highest};
}

// The voices always land in track 1, since track 0 holds the tempos; a part of {1, 1} is therefore
// their channel 1.
struct PlaceCase : NamedCase {
    std::vector<Voice> voices;
    // The track counts from 0 and the channel from 1; a channel of nullopt takes the whole track.
    PartId part;
    std::vector<std::optional<KeySpan>> columns;
    // Empty when the part has no notes, which keeps it apart from a first note at tick 0.
    std::optional<std::int64_t> firstTick;
};

class PlaceTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceTest, DrawsThePartsNotesOverTheSong) {
    const SmfContents song = songOf(GetParam().voices);
    // The 8 must match the length of each row's columns, as the vectors are compared whole.
    const PartPlace place = SongPlaces(song).placeOf(GetParam().part, 8);
    EXPECT_EQ(place.columns, GetParam().columns);
    EXPECT_EQ(place.firstTick, GetParam().firstTick);
}

// In the first row the note runs from tick 150 to 350 and so touches columns 1 to 3, while its
// first tick stays the exact 150, not the column's 100. In the third, keys 67 and 60 start at 200
// and 72 at 250, all within column 2, giving 60 to 72.
INSTANTIATE_TEST_SUITE_P(
    Parts, PlaceTest,
    testing::Values(
        PlaceCase{
            "ANoteSoundsInEveryColumnItReaches",
            {{1, {{150, 200, 60}}}},
            {1, 1},
            {silent, keys(60, 60), keys(60, 60), keys(60, 60), silent, silent, silent, silent},
            150},
        PlaceCase{"TheTickThatEndsANoteIsNotItsOwn",
                  {{1, {{0, 100, 62}, {700, 100, 64}}}},
                  {1, 1},
                  {keys(62, 62), silent, silent, silent, silent, silent, silent, keys(64, 64)},
                  0},
        PlaceCase{"AColumnSpansItsLowestToItsHighestKey",
                  {{1, {{200, 100, 67}, {200, 100, 60}, {250, 50, 72}}}},
                  {1, 1},
                  {silent, silent, keys(60, 72), silent, silent, silent, silent, silent},
                  200},
        PlaceCase{"OtherChannelsOfTheTrackArePassedOver",
                  {{2, {{0, 100, 40}}}, {1, {{400, 100, 70}}}},
                  {1, 1},
                  {silent, silent, silent, silent, keys(70, 70), silent, silent, silent},
                  400},
        PlaceCase{"AWholeTrackTakesEveryChannel",
                  {{2, {{0, 100, 40}}}, {1, {{0, 100, 70}}}},
                  {1, std::nullopt},
                  {keys(40, 70), silent, silent, silent, silent, silent, silent, silent},
                  0},
        PlaceCase{"ATrackWithoutNotesIsSilent",
                  {{1, {{0, 100, 70}}}},
                  {0, std::nullopt},
                  std::vector<std::optional<KeySpan>>(8),
                  std::nullopt},
        PlaceCase{"ATrackTheSongLacksIsSilent",
                  {{1, {{0, 100, 70}}}},
                  {9, 1},
                  std::vector<std::optional<KeySpan>>(8),
                  std::nullopt}),
    CaseName());

TEST(SongPlacesTest, TimesFollowTheTempoChanges) {
    // No voices are needed: the times come from the tempo track alone.
    const SmfContents song = songOf({});
    const SongPlaces places(song);
    EXPECT_DOUBLE_EQ(places.secondsAt(0), 0.0);
    EXPECT_DOUBLE_EQ(places.secondsAt(200), 1.0);
    // Tick 600 crosses the tempo change: four quarters of 0.5 s, then two of 0.25 s, make 2.5 s.
    EXPECT_DOUBLE_EQ(places.secondsAt(600), 2.5);

    // Without a Set Tempo the song plays at 120 beats a minute.
    SmfContents untimed;
    decodeSmfBytes(SmfBuilder().header(0, 1, 480).track(TrackBody().endOfTrack(960)).bytes(),
                   untimed);
    // Sixty quarters of 0.5 s. The tick lies far past the track's end at 960, so time keeps
    // running there at the same tempo.
    EXPECT_DOUBLE_EQ(SongPlaces(untimed).secondsAt(480 * 60), 30.0);
}

struct ClockCase : NamedCase {
    double seconds;
    const char* text;
};

class ClockTest : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockTest, WritesMinutesAndSeconds) {
    EXPECT_EQ(minutesAndSeconds(GetParam().seconds), GetParam().text);
}

// Rounding would turn 59.99 into 1:00, so the fraction has to be cut off. Minutes don't roll over
// into hours: 3725 is 62 * 60 + 5. Infinity has no minutes to write and gives a dash.
INSTANTIATE_TEST_SUITE_P(Times, ClockTest,
                         testing::Values(ClockCase{"TheStart", 0.0, "0:00"},
                                         ClockCase{"AFractionIsDropped", 59.99, "0:59"},
                                         ClockCase{"SecondsKeepTwoDigits", 61.9, "1:01"},
                                         ClockCase{"MinutesPastAnHour", 3725.0, "62:05"},
                                         ClockCase{"NeverReached",
                                                   std::numeric_limits<double>::infinity(), "-"}),
                         CaseName());

} // namespace
} // namespace ringscribe::test
