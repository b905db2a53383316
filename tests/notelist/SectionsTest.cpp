// Sections of bars: where the bars begin under the time signatures, and what a section lists.
#include "notelist/Sections.h"

#include "notelist/ListedPart.h"
#include "notelist/LoadedSong.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ringscribe {
namespace {

using test::SmfBuilder;
using test::TrackBody;

// A Time Signature event n / 2^power in a track, at an absolute tick.
struct Signature {
    int track;
    std::uint32_t tick;
    std::uint8_t numerator;
    std::uint8_t denominatorPower;
};

// A format 1 song of two tracks of signatures, the second also holding one note from tick 0 to
// `musicEnd` (none when it is 0); both tracks end in a silent tail of 5000 ticks after it,
// which is no bar of the song.
SmfContents signedSong(std::uint16_t ticksPerQuarter, const std::vector<Signature>& signatures,
                       std::uint32_t musicEnd) {
    constexpr std::uint32_t silentTail = 5000;
    SmfBuilder file;
    file.header(1, 2, ticksPerQuarter);
    for (int track = 0; track < 2; ++track) {
        TrackBody body;
        const bool holdsTheNote = track == 1 && musicEnd > 0;
        if (holdsTheNote) {
            body.noteOn(0, 0, 60);
        }
        std::uint32_t now = 0;
        for (const Signature& signature : signatures) {
            if (signature.track == track) {
                body.meta(signature.tick - now, 0x58,
                          {signature.numerator, signature.denominatorPower, 24, 8});
                now = signature.tick;
            }
        }
        if (holdsTheNote) {
            body.noteOff(musicEnd - now, 0, 60);
            now = musicEnd;
        }
        file.track(body.endOfTrack(musicEnd + silentTail - now));
    }
    SmfContents song;
    decodeSmfBytes(file.bytes(), song);
    return song;
}

struct BarCase : test::NamedCase {
    std::uint16_t ticksPerQuarter;
    std::vector<Signature> signatures;
    std::uint32_t musicEnd;
    std::vector<std::int64_t> starts; // of bars 1, 2, ...
    std::int64_t barCount;
};

class BarLinesTest : public testing::TestWithParam<BarCase> {};

TEST_P(BarLinesTest, BeginWhereTheSignaturesPutThem) {
    const BarCase& row = GetParam();
    const BarLines bars(signedSong(row.ticksPerQuarter, row.signatures, row.musicEnd));
    std::vector<std::int64_t> starts;
    for (std::int64_t bar = 1; bar <= static_cast<std::int64_t>(row.starts.size()); ++bar) {
        starts.push_back(bars.startOf(bar));
    }
    EXPECT_EQ(starts, row.starts);
    EXPECT_EQ(bars.barCount(), row.barCount);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BarLinesTest,
    testing::Values(
        BarCase{"FourFourWithoutASignature", 480, {}, 3840, {0, 1920, 3840, 5760}, 2},
        BarCase{"ThreeFourFromTheStart", 480, {{0, 0, 3, 2}}, 3000, {0, 1440, 2880, 4320}, 3},
        BarCase{"AChangeOnABarLine",
                480,
                {{0, 0, 4, 2}, {0, 3840, 3, 2}},
                6721,
                {0, 1920, 3840, 5280, 6720},
                5},
        // 3/4 given inside bar 1 waits for bar 2's line.
        BarCase{"ASignatureInMidBar", 480, {{0, 1000, 3, 2}}, 4800, {0, 1920, 3360, 4800}, 3},
        BarCase{"SignaturesOfEveryTrack",
                480,
                {{0, 0, 3, 2}, {1, 2880, 2, 2}},
                4000,
                {0, 1440, 2880, 3840, 4800},
                4},
        // Two signatures before one bar line: the later one sets the bar.
        BarCase{"TheLastSignatureBeforeABarLine",
                480,
                {{0, 100, 3, 2}, {1, 1000, 2, 2}},
                1921,
                {0, 1920, 2880, 3840},
                2},
        BarCase{"ABarLengthRoundedDown", 100, {{0, 0, 5, 5}}, 124, {0, 62, 124, 186}, 2},
        BarCase{"ASongWithoutNotesHasNoBars", 480, {}, 0, {0, 1920}, 0},
        // The last note ends on bar 9's line: bar 9, silent to the end of the tracks, is not
        // counted.
        BarCase{"EightBarsEndingOnABarLine", 96, {}, 8 * 384, {0, 384, 768}, 8},
        // 25 frames of 40 ticks a second at 120 beats a minute: a quarter is 500 ticks.
        BarCase{
            "SmpteBarsOfFourQuartersThroughTheTempo", 0xE728, {}, 32000, {0, 2000, 4000, 6000}, 16},
        BarCase{"SmpteBarsOfThreeQuarters", 0xE728, {{0, 0, 3, 2}}, 4500, {0, 1500, 3000}, 3}),
    test::CaseName());

// A part on channel 1 (track 0) beside notes of channel 2, at 480 ticks a quarter in 4/4: bar 2
// begins at 1920, bar 4 at 5760.
struct SongNote {
    int channel;
    std::uint32_t start;
    std::uint32_t length;
    int key;
};

SmfContents songOf(const std::vector<SongNote>& notes) {
    std::vector<std::tuple<std::uint32_t, bool, int, int>> events;
    for (const SongNote& note : notes) {
        events.emplace_back(note.start, true, note.channel - 1, note.key);
        events.emplace_back(note.start + note.length, false, note.channel - 1, note.key);
    }
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    TrackBody body;
    std::uint32_t now = 0;
    for (const auto& [time, on, channel, key] : events) {
        if (on) {
            body.noteOn(time - now, channel, key);
        } else {
            body.noteOff(time - now, channel, key);
        }
        now = time;
    }
    SmfContents song;
    decodeSmfBytes(SmfBuilder().header(0, 1, 480).track(body.endOfTrack()).bytes(), song);
    return song;
}

const std::vector<SongNote> bandNotes{
    {1, 0, 2400, 60},   // starts before bar 2: left out, though it sounds into it
    {1, 1920, 480, 62}, // bar 2's first beat
    {2, 2000, 480, 40}, // another channel
    {1, 2880, 240, 64},  {1, 3120, 240, 64}, // a repeated key
    {1, 5000, 1920, 65},                     // cut at bar 4's line, 760 ticks in
    {1, 5760, 480, 67},                      // bar 4: past the section
};

struct Listed {
    std::int32_t time;
    std::int32_t duration;
    int key;
    bool operator==(const Listed&) const = default;
};

void PrintTo(const Listed& note, std::ostream* os) {
    *os << note.key << " at " << note.time << " for " << note.duration;
}

std::vector<Listed> listedOf(const TMidiTrack& track, ChannelFilter channel) {
    std::vector<Listed> notes;
    ListedNotes walk(track, channel);
    while (const std::optional<ListedNote> note = walk.next()) {
        notes.push_back({note->time, note->duration, note->key});
    }
    return notes;
}

TEST(SectionOfTrackTest, KeepsThePartsNotesStartingInItCutAtItsEndFromItsStart) {
    const SmfContents song = songOf(bandNotes);
    const TickRange range = BarLines(song).rangeOf(makeSection(2, 3));
    EXPECT_EQ(range.start, 1920);
    EXPECT_EQ(range.end, 5760);
    const auto section = sectionOfTrack(*song.tracks[0], 1, range);
    EXPECT_EQ(
        listedOf(*section, 1),
        (std::vector<Listed>{{0, 480, 62}, {960, 240, 64}, {1200, 240, 64}, {3080, 760, 65}}));
}

TEST(SectionOfTrackTest, RunsToTheEndOfTheSongWithoutALastBar) {
    const SmfContents song = songOf(bandNotes);
    const auto section =
        sectionOfTrack(*song.tracks[0], 1, BarLines(song).rangeOf(makeSection(3, {})));
    EXPECT_EQ(listedOf(*section, 1), (std::vector<Listed>{{1160, 1920, 65}, {1920, 480, 67}}));
}

TEST(SectionOfTrackTest, WithoutNotesSaysSo) {
    const SmfContents song = songOf(bandNotes);
    const BarLines bars(song);
    for (const Section& section : {makeSection(5, 9), makeSection(5, {})}) {
        try {
            sectionOfTrack(*song.tracks[0], 1, bars.rangeOf(section));
            ADD_FAILURE() << sectionText(section) << " listed notes";
        } catch (const ESectionError& error) {
            EXPECT_EQ(error.message(), "The section holds no notes.");
        }
    }
    // Channel 2's only note starts in bar 2.
    EXPECT_THROW(sectionOfTrack(*song.tracks[0], 2, bars.rangeOf(makeSection(3, 3))),
                 ESectionError);
}

// The rules list a section as they list a song that holds only its notes, from tick 0; the
// list's ticks are then the song's, from the section's first bar at tick 1920.
TEST(SectionListsTest, EveryRuleListsTheSectionAsAWholeSong) {
    const SmfContents band = songOf(bandNotes);
    const SmfContents bandAlone =
        songOf({{1, 0, 480, 62}, {1, 960, 240, 64}, {1, 1200, 240, 64}, {1, 3080, 760, 65}});
    const LoadedSong song("song.mid", band);
    const LoadedSong alone("song.mid", bandAlone);
    const PartId part{0, 1};
    const Section section = makeSection(2, 3);
    for (const ListLengths lengths : {ListLengths::standard, ListLengths::phone}) {
        const ListedPart listed = listPart(song, part, lengths, section);
        const ListedPart expected = listPart(alone, part, lengths);
        EXPECT_EQ(listed.start(), 1920);
        const std::vector<ListEntry>& entries = listed.list().entries;
        ASSERT_EQ(entries.size(), expected.list().entries.size());
        for (std::size_t index = 0; index < entries.size(); ++index) {
            const ListEntry& alike = expected.list().entries[index];
            EXPECT_EQ(entries[index].key, alike.key) << index;
            EXPECT_EQ(entries[index].denominator, alike.denominator) << index;
            EXPECT_EQ(entries[index].startTick, alike.startTick + 1920) << index;
        }
        EXPECT_EQ(listed.list().lastNoteTime, 5000);
        EXPECT_EQ(partRtttl(listed).text, partRtttl(expected).text);
    }
    EXPECT_THROW(listPart(song, part, ListLengths::standard, makeSection(9, {})), ESectionError);
}

// A section plays at the tempos of its own bars: the tempo in force at its start, then the
// changes within it, counted from it.
TEST(SectionListsTest, RtttlTakesTheTempoOfTheSectionsBars) {
    TrackBody body;
    body.tempo(0, 500000); // 120 beats a minute in bar 1
    for (int beat = 0; beat < 12; ++beat) {
        if (beat == 4) {
            body.tempo(0, 1000000); // 60 from bar 2 on
        }
        body.noteOn(0, 0, 60 + beat).noteOff(480, 0, 60 + beat);
    }
    SmfContents contents;
    decodeSmfBytes(SmfBuilder().header(0, 1, 480).track(body.endOfTrack()).bytes(), contents);
    const LoadedSong song("song.mid", contents);
    const auto rtttlOf = [&song](const Section& section) {
        return partRtttl(listPart(song, {0, std::nullopt}, ListLengths::phone, section)).text;
    };
    EXPECT_NE(rtttlOf(makeSection(1, 1)).find(",b=125:"), std::string::npos);
    EXPECT_NE(rtttlOf(makeSection(2, 3)).find(",b=63:"), std::string::npos);
    EXPECT_NE(rtttlOf(makeSection(3, {})).find(",b=63:"), std::string::npos);
}

struct ParseCase : test::NamedCase {
    const char* text;
    std::optional<Section> section; // nothing: refused with `message`
    const char* message;
};

class ParseSectionTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseSectionTest, TakesFromToOrFromToTheEnd) {
    const ParseCase& row = GetParam();
    if (row.section) {
        EXPECT_EQ(parseSection(row.text), *row.section);
        return;
    }
    try {
        parseSection(row.text);
        ADD_FAILURE() << row.text << " was taken";
    } catch (const ESectionError& error) {
        EXPECT_EQ(error.message(), row.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSectionTest,
    testing::Values(
        ParseCase{"FromTo", "17-32", Section{17, 32}, ""},
        ParseCase{"OneBar", "5-5", Section{5, 5}, ""},
        ParseCase{"FromToTheEnd", "17-", Section{17, std::nullopt}, ""},
        ParseCase{"BarZero", "0-4", std::nullopt, "Bars are counted from 1: there is no bar 0"},
        ParseCase{"LastBarZero", "1-0", std::nullopt, "Bars are counted from 1: there is no bar 0"},
        ParseCase{"FromAboveTo", "33-32", std::nullopt,
                  "The section's first bar (33) comes after its last (32)"},
        ParseCase{"NoDash", "17", std::nullopt,
                  "invalid section '17': give the first and last bar as "
                  "FROM-TO, or FROM- for the rest of the song"},
        ParseCase{"NoFirstBar", "-32", std::nullopt,
                  "invalid section '-32': give the first and last bar as "
                  "FROM-TO, or FROM- for the rest of the song"},
        ParseCase{"NotANumber", "1-x", std::nullopt,
                  "invalid section '1-x': give the first and last bar as "
                  "FROM-TO, or FROM- for the rest of the song"},
        ParseCase{"TooLarge", "1-99999999999", std::nullopt,
                  "invalid section '1-99999999999': give the first and last bar as "
                  "FROM-TO, or FROM- for the rest of the song"}),
    test::CaseName());

TEST(SectionTextTest, NamesTheBars) {
    EXPECT_EQ(sectionText(makeSection(17, 32)), "bars 17-32");
    EXPECT_EQ(sectionText(makeSection(5, 5)), "bar 5");
    EXPECT_EQ(sectionText(makeSection(17, {})), "bars 17 to the end");
}

} // namespace
} // namespace ringscribe
