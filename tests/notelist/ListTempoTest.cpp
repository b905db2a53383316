// The list's tempo, and the phone list and RTTTL of a song whose tempo changes: a grid counted at
// that one tempo, each note lasting on it as long as it sounds in the file.
#include "midi/SmfReader.h"
#include "notelist/ListedPart.h"
#include "notelist/PhoneLengths.h"
#include "tests/notelist/Arrangement.h"
#include "tests/notelist/NoteListOf.h"
#include "tests/notelist/RtttlReader.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

namespace ringscribe {
namespace {

using test::LoadedFile;

// 480 ticks a quarter: 120 beats a minute up to tick 480, then 60.
SongTiming slowingDown() {
    return SongTiming(480, TempoMap(500000.0 / 480, {{480, 1000000.0 / 480}}));
}

struct GridCase : test::NamedCase {
    std::int64_t tick;
    std::int64_t unit;
};

class GridAtOneTempo : public testing::TestWithParam<GridCase> {};

// Counted at 120, a unit lasts 62 500 microseconds; from tick 480 a tick lasts 2083.3.
TEST_P(GridAtOneTempo, PutsATicksExactTimeOnTheGrid) {
    const SongTiming timing = slowingDown().atTempo(500000);
    EXPECT_EQ(timing.unitAt(GetParam().tick), GetParam().unit);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GridAtOneTempo,
    testing::Values(GridCase{"Start", 0, 0}, GridCase{"BeforeTheChange", 240, 4},
                    GridCase{"AtTheChange", 480, 8},
                    // 529 166.7 microseconds: 8.47 units.
                    GridCase{"JustUnderAHalf", 494, 8},
                    // 531 250 microseconds exactly, 8.5 units, a half rounding up; at whole
                    // milliseconds it would be 531 000, 8.496 units.
                    GridCase{"ExactlyAHalf", 495, 9},
                    // A quarter at 60 lasts two at 120.
                    GridCase{"AQuarterAfterTheChange", 960, 24}),
    test::CaseName());

TEST(GridAtOneTempoTicks, AUnitFallsAtTheTickOfItsTime) {
    const SongTiming timing = slowingDown().atTempo(500000);
    EXPECT_EQ(timing.tickAt(4), 240);
    EXPECT_EQ(timing.tickAt(8), 480);
    EXPECT_EQ(timing.tickAt(9), 510); // 562 500 microseconds
    EXPECT_EQ(timing.tickAt(24), 960);
    EXPECT_EQ(timing.dominantMicrosPerQuarter(0, 100), 500000);
}

TEST(GridAtOneTempoTicks, ASongOfOneTempoKeepsItsOwnGrid) {
    EXPECT_FALSE(SongTiming(480).atTempo(500000).countedAtTempo());
    // A change followed at once by another holds for no tick.
    const SongTiming overruled(
        480, TempoMap(500000.0 / 480, {{0, 400000.0 / 480}, {0, 600000.0 / 480}}));
    EXPECT_EQ(overruled.oneTempo(), 600000);
    EXPECT_FALSE(overruled.atTempo(600000).countedAtTempo());
    EXPECT_EQ(slowingDown().oneTempo(), std::nullopt);
    EXPECT_EQ(slowingDown().atTempo(500000).oneTempo(), 500000);
}

// Microseconds from the first note's start to the last one's end in the file.
double fileMicros(const LoadedFile& file) {
    return file.song().tempo().microsBetween(0, 32 * 96);
}

// How long the entries last one after another at `microsPerQuarter`.
double listMicros(const NoteList& list, double microsPerQuarter) {
    double micros = 0;
    for (const ListEntry& entry : list.entries) {
        micros += 4.0 * microsPerQuarter * static_cast<double>(entry.numerator) /
                  static_cast<double>(entry.denominator);
    }
    return micros;
}

TEST(SpeedingUpSong, PhoneListLastsAsLongAsTheFileAtTheListsTempo) {
    const LoadedFile file(test::speedingUpSong());
    ASSERT_DOUBLE_EQ(fileMicros(file), 16000000.0);
    const ListedPart listed = listPart(file.song(), {1, std::nullopt}, ListLengths::phone);

    ASSERT_EQ(listed.microsPerQuarter(), test::slowMicrosPerQuarter);
    EXPECT_EQ(tempoText(listed), "90 bpm");
    // Each quarter at 180 is an eighth at 90: 16 quarters, then 16 eighths.
    ASSERT_EQ(listed.list().entries.size(), 32u);
    EXPECT_EQ(listed.list().entries[15].denominator, 4);
    EXPECT_EQ(listed.list().entries[16].denominator, 8);
    // Within half a unit of the grid at 90 (41.7 ms).
    EXPECT_NEAR(listMicros(listed.list(), test::slowMicrosPerQuarter), fileMicros(file),
                test::slowMicrosPerQuarter / 16.0);
    // The standard list keeps its ticks: every note a quarter.
    const ListedPart standard = listPart(file.song(), {1, std::nullopt}, ListLengths::standard);
    EXPECT_EQ(test::entryTexts(standard.list()), std::vector<std::string>(32, "A2 (1/4)"));
}

TEST(SpeedingUpSong, RtttlLastsAsLongAsTheFileAtItsTempo) {
    const LoadedFile file(test::speedingUpSong());
    const test::RtttlRead read = test::readRtttl(
        partRtttl(listPart(file.song(), {1, std::nullopt}, ListLengths::phone)).text);
    ASSERT_EQ(read.beats, 90);
    const double quarter = 60000000.0 / 90;
    double micros = 0;
    for (const test::RtttlEntry& entry : read.entries) {
        micros += 4.0 * quarter / static_cast<double>(entry.length) * (entry.dotted ? 1.5 : 1.0);
    }
    EXPECT_NEAR(micros, fileMicros(file), quarter / 16);
}

// Played as the phone plays it, each note sounds at its time at the list's one tempo, to a tick.
TEST(SpeedingUpSong, ListSongSoundsEachEntryAtItsTimeAtTheListsTempo) {
    const LoadedFile file(test::speedingUpSong());
    const ListedPart listed = listPart(file.song(), {1, std::nullopt}, ListLengths::phone);
    const std::optional<ListSong> song = listSong(listed);
    ASSERT_TRUE(song);
    const TempoMap played = playbackTempo(song->contents);
    const TMidiTrack& track = *song->contents.tracks.at(0);
    std::vector<double> noteOns;
    for (std::int32_t i = 0; i < track.EventCount(); ++i) {
        if (track.EventAt(i)->status == 0x90) {
            noteOns.push_back(played.microsBetween(song->firstTime, track.EventAt(i)->time));
        }
    }
    ASSERT_EQ(noteOns.size(), listed.list().entries.size());
    NoteList before;
    for (std::size_t i = 0; i < noteOns.size(); ++i) {
        EXPECT_NEAR(noteOns[i], listMicros(before, test::slowMicrosPerQuarter),
                    test::slowMicrosPerQuarter / 96.0)
            << "entry " << i + 1;
        before.entries.push_back(listed.list().entries[i]);
    }
}

struct TempoCase : test::NamedCase {
    std::optional<Section> section;
    const char* tempo;
};

class ListsTempo : public testing::TestWithParam<TempoCase> {};

// The tempo that holds for the largest share of the section listed, the earlier on a tie.
TEST_P(ListsTempo, IsTheOneOfTheLargestShareOfTheSection) {
    const LoadedFile file(test::speedingUpSong());
    const ListedPart listed =
        listPart(file.song(), {1, 1}, ListLengths::standard, GetParam().section);
    EXPECT_EQ(tempoText(listed), GetParam().tempo);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ListsTempo,
    testing::Values(TempoCase{"WholeSong", std::nullopt, "90 bpm"},
                    TempoCase{"FastHalf", makeSection(5, 8), "180 bpm"},
                    TempoCase{"EqualSharesGoToTheEarlier", makeSection(4, 5), "90 bpm"},
                    TempoCase{"LastBarsAreFast", makeSection(4, std::nullopt), "180 bpm"}),
    test::CaseName());

TEST(ListsTempoOfOneTempo, IsThatTempoRounded) {
    const LoadedFile file(
        test::SmfBuilder().header(0, 1, 96).track(test::trackOf("", {{1, {{0, 96, 60}}}})).bytes());
    // No tempo of its own: 120.
    EXPECT_EQ(tempoText(listPart(file.song(), {0, std::nullopt}, ListLengths::phone)), "120 bpm");
    const LoadedFile rounded(test::SmfBuilder()
                                 .header(0, 1, 96)
                                 .track(test::TrackBody()
                                            .tempo(0, 652174) // 91.99997 beats a minute
                                            .noteOn(0, 0, 60)
                                            .noteOff(96, 0, 60)
                                            .endOfTrack())
                                 .bytes());
    EXPECT_EQ(tempoText(listPart(rounded.song(), {0, std::nullopt}, ListLengths::phone)), "92 bpm");
}

} // namespace
} // namespace ringscribe
