// The RTTTL text: its header's choices, each entry's form, the tune's name and tempo, its
// octaves, the tracks it refuses, and the text read back into the one-voice line it was written
// from.
#include "notelist/Rtttl.h"

#include "midi/SmfReader.h"
#include "notelist/PhoneLengths.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/notelist/RtttlReader.h"
#include "tests/support/NamedCase.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace ringscribe {
namespace {

using test::readRtttl;
using test::RtttlEntry;
using test::SmfBuilder;
using test::TrackBody;

ListEntry note(int key, std::int64_t denominator) {
    return {static_cast<std::uint8_t>(key), denominator};
}

ListEntry pause(std::int64_t denominator) {
    return {std::nullopt, denominator};
}

// A dotted length: 3/8 of a whole note is a dotted 4.
ListEntry dotted(std::optional<std::uint8_t> key, std::int64_t length) {
    return {key, 2 * length, 0, 3};
}

// What a player reads for each entry given to the writer: the same notes, pauses and lengths,
// each note in its own octave or, outside octaves 4 to 7, in the nearest of them.
std::vector<RtttlEntry> asPlayed(const std::vector<ListEntry>& entries) {
    static constexpr std::array<const char*, 12> names{"c",  "c#", "d",  "d#", "e",  "f",
                                                       "f#", "g",  "g#", "a",  "a#", "b"};
    std::vector<RtttlEntry> played;
    for (const ListEntry& entry : entries) {
        const bool isDotted = entry.numerator == 3;
        const std::int64_t length = isDotted ? entry.denominator / 2 : entry.denominator;
        if (entry.key) {
            played.push_back(
                {names[*entry.key % 12], std::clamp(*entry.key / 12 - 1, 4, 7), length, isDotted});
        } else {
            played.push_back({"p", std::nullopt, length, isDotted});
        }
    }
    return played;
}

int movedCount(const std::vector<ListEntry>& entries) {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const ListEntry& e) {
        return e.key && (*e.key < 60 || *e.key >= 108);
    }));
}

struct WriterCase : test::NamedCase {
    std::vector<ListEntry> entries;
    const char* text; // after "tune:"
};

class RtttlWriterTest : public testing::TestWithParam<WriterCase> {};

TEST_P(RtttlWriterTest, WritesTheTextAPlayerReadsBack) {
    const RtttlTune tune = writeRtttl("tune", 120, GetParam().entries);
    EXPECT_EQ(tune.text, std::string("tune:") + GetParam().text);
    EXPECT_EQ(tune.movedNotes, movedCount(GetParam().entries));
    const test::RtttlRead read = readRtttl(tune.text);
    EXPECT_EQ(read.name, "tune");
    EXPECT_EQ(read.beats, 120);
    EXPECT_EQ(read.entries, asPlayed(GetParam().entries));
}

// Key 60 is c4; a whole note has denominator 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, RtttlWriterTest,
    testing::Values(
        WriterCase{"NoEntriesKeepTheFormatsDefaults", {}, "d=4,o=6,b=120:"},
        WriterCase{"MostFrequentLengthIsLeftOut",
                   {note(60, 8), note(62, 8), note(64, 4)},
                   "d=8,o=4,b=120:c,d,4e"},
        WriterCase{"LengthTieGoesToTheShortest",
                   {note(60, 4), note(62, 8), note(64, 2), note(65, 8), note(67, 4)},
                   "d=8,o=4,b=120:4c,d,2e,f,4g"},
        WriterCase{"PausesCountForTheLength",
                   {pause(16), note(72, 4), pause(16)},
                   "d=16,o=5,b=120:p,4c,p"},
        WriterCase{"EveryLengthOnceGivesTheShortest",
                   {note(60, 1), note(60, 2), note(60, 4), note(60, 8), note(60, 16), note(60, 32)},
                   "d=32,o=4,b=120:1c,2c,4c,8c,16c,c"},
        WriterCase{"MostFrequentOctaveIsLeftOut",
                   {note(84, 4), note(72, 4), note(86, 4)},
                   "d=4,o=6,b=120:c,c5,d"},
        WriterCase{"OctaveTieGoesToTheLowest",
                   {note(96, 4), note(72, 4), note(98, 4), note(74, 4)},
                   "d=4,o=5,b=120:c7,c,d7,d"},
        // Pauses have no octave, so they do not count for it, even when they are most.
        WriterCase{"PausesCarryNoOctave",
                   {pause(4), pause(4), note(96, 4), pause(4)},
                   "d=4,o=7,b=120:p,p,c,p"},
        WriterCase{"OnlyPausesKeepTheDefaultOctave", {pause(2), pause(2)}, "d=2,o=6,b=120:p,p"},
        WriterCase{"EverySharpInLowerCase",
                   {note(60, 4), note(61, 4), note(62, 4), note(63, 4), note(64, 4), note(65, 4),
                    note(66, 4), note(67, 4), note(68, 4), note(69, 4), note(70, 4), note(71, 4)},
                   "d=4,o=4,b=120:c,c#,d,d#,e,f,f#,g,g#,a,a#,b"},
        WriterCase{"LengthBeforeNoteBeforeOctave",
                   {note(61, 4), note(61, 4), note(85, 16)},
                   "d=4,o=4,b=120:c#,c#,16c#6"},
        // b3 and c8 lie just outside; c4 and b7 just inside.
        WriterCase{"OctaveEdgesMoveByOneOctave",
                   {note(59, 4), note(60, 4), note(107, 4), note(108, 4), note(108, 4)},
                   "d=4,o=7,b=120:b4,c4,b,c,c"},
        // The dot comes last, after the octave; a dotted length counts for D as its undotted.
        WriterCase{
            "DotAfterTheOctave",
            {dotted(73, 4), note(61, 4), dotted(std::nullopt, 8), dotted(61, 1), dotted(61, 16)},
            "d=4,o=4,b=120:c#5.,c#,8p.,1c#.,16c#."},
        WriterCase{"ExtremeKeysMoveByManyOctaves",
                   {note(0, 8), note(127, 8), note(11, 8)},
                   "d=8,o=4,b=120:c,g7,b"},
        // The written octaves choose the header's, not the keys' own: two notes of octave 2
        // and one of octave 3 are all written in octave 4.
        WriterCase{"MovedOctavesCountAsWritten",
                   {note(36, 4), note(38, 4), note(48, 4), note(84, 4), note(86, 4)},
                   "d=4,o=4,b=120:c,d,c,c6,d6"}),
    test::CaseName());

TEST(RtttlWriter, WritesTheTempoItIsGiven) {
    for (const std::int64_t beats : {4, 63, 92, 900, 60000000}) {
        const RtttlTune tune = writeRtttl("x", beats, {note(69, 4)});
        EXPECT_EQ(tune.text, "x:d=4,o=4,b=" + std::to_string(beats) + ":a");
        EXPECT_EQ(readRtttl(tune.text).beats, beats);
    }
}

// Readers warn of any b the format's definition does not list: 120 is written 125, and a tempo
// halfway between two values takes the slower.
TEST(RtttlBeats, AreTheNearestStandardValue) {
    for (const auto& [beats, written] : {std::pair{25, 25},
                                         {26, 25},
                                         {27, 28},
                                         {33, 31},
                                         {60, 63},
                                         {92, 90},
                                         {120, 125},
                                         {132, 125},
                                         {133, 140},
                                         {850, 800},
                                         {851, 900},
                                         {900, 900}}) {
        EXPECT_EQ(nearestRtttlBeats(beats), written) << beats;
    }
}

struct NameCase : test::NamedCase {
    const char* midiPath;
    const char* tuneName;
};

class RtttlNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(RtttlNameTest, KeepsTenLettersAndDigitsOfTheFileName) {
    EXPECT_EQ(rtttlName(GetParam().midiPath), GetParam().tuneName);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RtttlNameTest,
    testing::Values(NameCase{"FolderAndExtensionGo", "/home/ann/Tunes/Melody1.mid", "Melody1"},
                    NameCase{"BareName", "Melody1.mid", "Melody1"},
                    NameCase{"NoExtension", "/tunes/Melody1", "Melody1"},
                    NameCase{"DotInFolderIsNoExtension", "/my.tunes/Melody", "Melody"},
                    NameCase{"OnlyTheLastDotEndsTheName", "/tunes/a.b.mid", "ab"},
                    NameCase{"SpacesAndPunctuationGo", "/tunes/Für Elise (v2)_final.mid",
                             "FrElisev2f"},
                    NameCase{"AtMostTenCharacters", "/tunes/ABCDEFGHIJKLMNOP.mid", "ABCDEFGHIJ"},
                    NameCase{"ExactlyTenCharacters", "/tunes/0123456789.mid", "0123456789"},
                    NameCase{"NothingLeftGivesTune", "/tunes/___ ---.mid", "tune"},
                    NameCase{"NonAsciiOnlyGivesTune", "/tunes/\xc3\xa9\xc3\xa9.mid", "tune"},
                    NameCase{"NameThatIsAllExtension", "/tunes/.mid", "tune"},
                    NameCase{"FolderNameIsNotTaken", "/tunes/Song/", "tune"},
                    NameCase{"BackslashFolders", "C:\\Tunes\\Song.mid", "Song"},
                    NameCase{"Empty", "", "tune"}),
    test::CaseName());

// Consecutive notes of the keys given, each `ticks` long, at 96 ticks a quarter.
TrackBody melody(const std::vector<int>& keys, std::uint32_t ticks = 96) {
    TrackBody body;
    for (const int key : keys) {
        body.noteOn(0, 0, key).noteOff(ticks, 0, key);
    }
    return body.endOfTrack();
}

class RtttlOfTrack : public testing::Test {
protected:
    const TMidiTrack& load(const TrackBody& body, std::uint16_t ticksPerQuarter = 96) {
        decodeSmfBytes(SmfBuilder().header(0, 1, ticksPerQuarter).track(body).bytes(), song);
        return *song.tracks.at(0);
    }

    // The text of the file's only track, at the file's division and tempos.
    RtttlTune rtttlOf(const std::string& name, const TrackBody& body,
                      std::uint16_t ticksPerQuarter = 96) {
        const TMidiTrack& track = load(body, ticksPerQuarter);
        return rtttlOfTrack(name, track, timing());
    }

    // The timing of the file loaded last, its tempo changes included.
    SongTiming timing() const { return SongTiming(song.ticksPerQuarter, playbackTempo(song)); }

    std::string refusal(const TMidiTrack& track) const {
        try {
            rtttlOfTrack("tune", track, timing());
        } catch (const ERtttlError& error) {
            return error.message();
        }
        return "no refusal";
    }

    SmfContents song;
};

TEST_F(RtttlOfTrack, WritesTheOneVoiceLineWithDottedLengths) {
    // Quarter notes ending a tick early are held to the next; the dotted quarter is written
    // dotted; the tempo of 480 000 microseconds a quarter is 125 beats a minute.
    TrackBody body;
    body.tempo(0, 480000);
    body.noteOn(0, 0, 76).noteOff(95, 0, 76).noteOn(1, 0, 75).noteOff(95, 0, 75);
    body.noteOn(1, 0, 76).noteOff(143, 0, 76).noteOn(1, 0, 71).noteOff(47, 0, 71);
    const RtttlTune tune = rtttlOf("Elise", body.endOfTrack());
    EXPECT_EQ(tune.text, "Elise:d=4,o=5,b=125:e,d#,e.,8b4");
    EXPECT_EQ(tune.movedNotes, 0);
}

struct OctaveCase : test::NamedCase {
    std::vector<int> keys;
    const char* text; // after "tune:"
    int moved;
};

class RtttlOctaves : public RtttlOfTrack, public testing::WithParamInterface<OctaveCase> {};

TEST_P(RtttlOctaves, MoveTheWholeTuneThenTheNotesLeftOutside) {
    const RtttlTune tune = rtttlOf("tune", melody(GetParam().keys));
    EXPECT_EQ(tune.text, std::string("tune:") + GetParam().text);
    EXPECT_EQ(tune.movedNotes, GetParam().moved);
}

// Key 60 is c4, 107 b7.
INSTANTIATE_TEST_SUITE_P(
    Rows, RtttlOctaves,
    testing::Values(
        // A step down from c4 to b3 stays a step: the whole tune moves up an octave.
        OctaveCase{"TuneCrossingOctaveFourKeepsItsSteps",
                   {60, 59, 57, 59, 60, 62},
                   "d=4,o=4,b=125:c5,b,a,b,c5,d5",
                   0},
        OctaveCase{"InsideStaysWhereItIs", {60, 72, 107}, "d=4,o=4,b=125:c,c5,b7", 0},
        // Three of four notes fit both unmoved and one octave down: the smaller move wins.
        OctaveCase{"TieGoesToTheSmallerMove", {60, 72, 84, 108}, "d=4,o=4,b=125:c,c5,c6,c7", 1},
        // Moved one octave up or one down, two notes of four fit either way: upward wins.
        OctaveCase{"TieOfEqualMovesGoesUp", {48, 59, 108, 119}, "d=4,o=4,b=125:c,b,c7,b7", 2},
        OctaveCase{"LowTuneMovesUpWhole", {24, 26, 28, 29}, "d=4,o=4,b=125:c,d,e,f", 0},
        // Two notes far above the rest: the rest decides, the two move alone.
        OctaveCase{"OutliersMoveAlone", {40, 41, 43, 88, 100}, "d=4,o=4,b=125:e,f,g,e7,e7", 2}),
    test::CaseName());

TEST_F(RtttlOfTrack, TellsTheNotesMoved) {
    EXPECT_EQ(rtttlMovedNotesText(3),
              "3 notes were moved by whole octaves into octaves 4 to 7, which RTTTL players play");
    EXPECT_EQ(rtttlMovedNotesText(1),
              "1 note was moved by whole octaves into octaves 4 to 7, which RTTTL players play");
    EXPECT_EQ(rtttlMovedNotesText(0), "");
}

struct TempoCase : test::NamedCase {
    // Set Tempo events: ticks after the one before, microseconds a quarter note.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tempos;
    std::vector<int> keys; // quarter notes from tick 0, 96 ticks a quarter
    std::uint32_t ticks;   // each note's length
    const char* text;      // after "tune:", or the refusal
};

class RtttlTempo : public RtttlOfTrack, public testing::WithParamInterface<TempoCase> {};

TEST_P(RtttlTempo, IsTheTempoOfTheLargestShareInThePlayersRange) {
    TrackBody body;
    for (const auto& [ticks, micros] : GetParam().tempos) {
        body.tempo(ticks, micros);
    }
    // The tempo events sit in a track of their own, as format 1 files have them.
    const TrackBody tune = melody(GetParam().keys, GetParam().ticks);
    decodeSmfBytes(SmfBuilder().header(1, 2, 96).track(body.endOfTrack()).track(tune).bytes(),
                   song);
    std::string text;
    try {
        text = rtttlOfTrack("tune", *song.tracks.at(1), timing()).text;
    } catch (const ERtttlError& error) {
        text = error.message();
    }
    EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RtttlTempo,
    testing::Values(
        TempoCase{"NoTempoIs120", {}, {69, 71}, 96, "tune:d=4,o=4,b=125:a,b"},
        // 91.99997 beats a minute: whole beats round, a half up, to 92, written as the nearest
        // standard value.
        TempoCase{"Rounds", {{0, 652174}}, {69}, 96, "tune:d=4,o=4,b=90:a"},
        TempoCase{"HalfRoundsUp", {{0, 960000}}, {69}, 96, "tune:d=4,o=4,b=63:a"},
        // A last beat slowed to 40 does not make the tune three times too slow: it lasts its
        // 1.5 s, a dotted half at 120.
        TempoCase{"LastTempoHoldsOnlyTheLastBeat",
                  {{0, 500000}, {3 * 96, 1500000}},
                  {69, 71, 72, 74},
                  96,
                  "tune:d=4,o=4,b=125:a,b,c5,2d5."},
        // At 60, the first beat at 120 lasts an eighth.
        TempoCase{"LaterTempoHoldingLongerWins",
                  {{0, 500000}, {96, 1000000}},
                  {69, 71, 72, 74},
                  96,
                  "tune:d=4,o=4,b=63:8a,b,c5,d5"},
        // At 120, the beats at 60 last a half each.
        TempoCase{"EqualSharesGoToTheEarlier",
                  {{0, 500000}, {2 * 96, 1000000}},
                  {69, 71, 72, 74},
                  96,
                  "tune:d=4,o=4,b=125:a,b,2c5,2d5"},
        TempoCase{"FastestKept", {{0, 66667}}, {69}, 96, "tune:d=4,o=4,b=900:a"},
        TempoCase{"SlowestKept", {{0, 2400000}}, {69}, 96, "tune:d=4,o=4,b=25:a"},
        // 1000 beats a minute: written at 500, a quarter as a half.
        TempoCase{
            "TooFastHalvedLengthsDoubled", {{0, 60000}}, {69, 71}, 96, "tune:d=2,o=4,b=500:a,b"},
        // 24 beats a minute: played at 48 (written 50), a quarter as an eighth.
        TempoCase{
            "TooSlowDoubledLengthsHalved", {{0, 2500000}}, {69, 71}, 96, "tune:d=8,o=4,b=50:a,b"},
        // 3.58 beats a minute: played at 29 (written 28), a quarter as a 1/32.
        TempoCase{"SlowestTempoOfAFile", {{0, 0xFFFFFF}}, {69, 71}, 96, "tune:d=32,o=4,b=28:a,b"},
        // An eighth at 8 times the tempo would be a 1/64, which RTTTL has not.
        TempoCase{"NoFormFitsIsRefused",
                  {{0, 0xFFFFFF}},
                  {69, 71},
                  48,
                  "The tempo of 4 beats a minute is below the 25 that RTTTL players take, and "
                  "the tune's notes are too short to write at a faster tempo"}),
    test::CaseName());

TEST_F(RtttlOfTrack, RefusesTracksWithoutAText) {
    EXPECT_EQ(refusal(load(melody({60, 62}), 0)), rtttlWithoutDivisionText);
    EXPECT_EQ(refusal(load(TrackBody().text(0, 3, "Empty").endOfTrack())), rtttlWithoutNotesText);
    // Notes shorter than half a 1/32 have no place on the grid.
    EXPECT_EQ(refusal(load(melody({60}, 5))), rtttlWithoutNotesText);
}

TEST_F(RtttlOfTrack, RefusesASilenceLongerThanAnyTune) {
    // One tick a quarter: a note after the longest delta time follows 67 million whole notes
    // of silence.
    const TMidiTrack& track = load(TrackBody()
                                       .noteOn(0, 0, 60)
                                       .noteOff(1, 0, 60)
                                       .noteOn(0x0FFFFFFF, 0, 60)
                                       .noteOff(1, 0, 60)
                                       .endOfTrack(),
                                   1);
    EXPECT_EQ(refusal(track),
              "The melody is too long for RTTTL: more than 100000 notes and pauses");
}

// SMPTE division: 25 frames a second of 40 ticks, 1000 ticks a second. At 120 beats a minute
// (no tempo) a quarter lasts 500 ticks; at 60, 1000.
TEST_F(RtttlOfTrack, SmpteTicksGetTheirLengthsFromTheTempo) {
    const std::uint16_t smpte = 0xE728;
    EXPECT_EQ(rtttlOf("t", melody({69, 71}, 500), smpte).text, "t:d=4,o=4,b=125:a,b");
    TrackBody slow;
    slow.tempo(0, 1000000)
        .noteOn(0, 0, 69)
        .noteOff(500, 0, 69)
        .noteOn(0, 0, 71)
        .noteOff(1000, 0, 71);
    EXPECT_EQ(rtttlOf("t", slow.endOfTrack(), smpte).text, "t:d=8,o=4,b=63:a,4b");
}

// A read that ends at a damaged end before the reader set the default tempo leaves the song
// without a tick length: its line is still counted at the default tempo, as before any change.
TEST_F(RtttlOfTrack, ASongWithoutATempoOfItsOwnCountsTheDefaultTempo) {
    const TMidiTrack& track = load(melody({69, 71}, 96));
    EXPECT_EQ(rtttlOfTrack("t", track, SongTiming(96, TempoMap(0.0, {}))).text,
              "t:d=4,o=4,b=125:a,b");
}

// A note held past the largest tick count: its length wraps in 32 bits, and still counts.
TEST_F(RtttlOfTrack, NoteLongerThanTwoToTheThirtyFirstTicksIsKept) {
    TrackBody body;
    body.noteOn(0, 0, 62).noteOff(96, 0, 62).noteOn(0, 0, 60);
    for (int i = 0; i < 8; ++i) {
        body.text(0x0FFFFFFF, 1, "x");
    }
    body.noteOff(200, 0, 60);
    EXPECT_EQ(rtttlOf("t", body.endOfTrack()).text, "t:d=4,o=4,b=125:d,1c.");
}

TEST_F(RtttlOfTrack, LongMelodyIsWrittenWhole) {
    std::vector<int> keys;
    for (int i = 0; i < 5000; ++i) {
        keys.push_back(60 + (i * 7) % 36);
    }
    const RtttlTune tune = rtttlOf("long", melody(keys, 48));
    const test::RtttlRead read = readRtttl(tune.text);
    ASSERT_EQ(read.entries.size(), 5000u);
    EXPECT_EQ(read.length, 8);
    EXPECT_EQ(read.beats, 125);
}

// RTTTL's lengths in 1/32 units, longest first, dotted ones included.
constexpr std::array<std::int64_t, 11> rtttlUnits{48, 32, 24, 16, 12, 8, 6, 4, 3, 2, 1};

std::int64_t longestWithin(std::int64_t units) {
    return *std::find_if(rtttlUnits.begin(), rtttlUnits.end(),
                         [units](std::int64_t length) { return length <= units; });
}

std::int64_t unitsOf(const RtttlEntry& entry) {
    return 32 / entry.length * (entry.dotted ? 3 : 2) / 2;
}

// On tracks of random notes over the whole key range (chords, overlaps, gaps, odd lengths and
// divisions), the text reads back as the one-voice line: each note at its line note's start,
// written in the longest RTTTL length within its time, the gap to the next note as pauses,
// longest first; every note the line's key moved by one shift for the whole tune, save those
// counted as moved; and a header that holds a most frequent length and octave.
TEST_F(RtttlOfTrack, RandomTracksReadBackAsTheLine) {
    std::mt19937 random(20240612);
    const auto below = [&random](std::uint32_t bound) { return random() % bound; };
    static constexpr std::array<const char*, 12> names{"c",  "c#", "d",  "d#", "e",  "f",
                                                       "f#", "g",  "g#", "a",  "a#", "b"};
    int written = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::uint16_t division =
            std::array<std::uint16_t, 6>{1, 3, 24, 96, 480, 32767}[below(6)];
        TrackBody body;
        std::uint32_t delta = 0;
        for (std::uint32_t i = below(60); i > 0; --i) {
            const int key = static_cast<int>(below(128));
            const std::uint32_t length = 1 + below(division * 5u);
            body.noteOn(delta, 0, key).noteOff(length, 0, key);
            delta = below(3) == 0 ? 0 : below(division * 3u);
        }
        const TMidiTrack& track = load(body.endOfTrack(), division);
        const std::vector<LineNote> line = oneVoiceLine(track, timing());
        if (line.empty()) {
            EXPECT_EQ(refusal(track), rtttlWithoutNotesText);
            continue;
        }
        ++written;
        const RtttlTune tune = rtttlOfTrack("random", track, timing());
        const test::RtttlRead read = readRtttl(tune.text);
        ASSERT_EQ(read.beats, 125);

        std::size_t at = 0;
        // How many notes each move by whole octaves took: all but those moved alone share one.
        std::map<int, int> shifts;
        for (std::size_t i = 0; i < line.size(); ++i) {
            ASSERT_LT(at, read.entries.size());
            const RtttlEntry& entry = read.entries[at++];
            ASSERT_EQ(entry.note, names[static_cast<std::size_t>(line[i].key % 12)]);
            ++shifts[(*entry.octave + 1) * 12 + line[i].key % 12 - line[i].key];
            const std::int64_t length = unitsOf(entry);
            ASSERT_EQ(length, longestWithin(line[i].end - line[i].start));
            if (i + 1 == line.size()) {
                break;
            }
            std::int64_t position = line[i].start + length;
            while (position < line[i + 1].start) {
                ASSERT_LT(at, read.entries.size());
                ASSERT_EQ(read.entries[at].note, "p");
                const std::int64_t pause = unitsOf(read.entries[at++]);
                ASSERT_EQ(pause, longestWithin(line[i + 1].start - position));
                position += pause;
            }
            ASSERT_EQ(position, line[i + 1].start);
        }
        EXPECT_EQ(at, read.entries.size()) << "nothing after the last note";
        int sharedShift = 0;
        for (const auto& [shift, count] : shifts) {
            sharedShift = std::max(sharedShift, count);
        }
        EXPECT_GE(tune.movedNotes, static_cast<int>(line.size()) - sharedShift);

        std::map<std::int64_t, int> lengths;
        std::map<int, int> octaves;
        for (const RtttlEntry& entry : read.entries) {
            ++lengths[entry.length];
            if (entry.octave) {
                ++octaves[*entry.octave];
            }
        }
        for (const auto& [length, count] : lengths) {
            EXPECT_TRUE(count < lengths[read.length] ||
                        (count == lengths[read.length] && length <= read.length))
                << tune.text;
        }
        for (const auto& [octave, count] : octaves) {
            EXPECT_TRUE(count < octaves[read.octave] ||
                        (count == octaves[read.octave] && octave >= read.octave))
                << tune.text;
        }
    }
    EXPECT_GT(written, 200);
}

struct BadTextCase : test::NamedCase {
    const char* text;
};

class RtttlReaderRefuses : public testing::TestWithParam<BadTextCase> {};

// The reader is only as good as what it refuses: each row is a fault the writer could make.
TEST_P(RtttlReaderRefuses, TextOutsideTheGrammar) {
    EXPECT_THROW(readRtttl(GetParam().text), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Texts, RtttlReaderRefuses,
                         testing::Values(BadTextCase{"TwoSections", "tune:c,d"},
                                         BadTextCase{"FourSections", "tune:d=4:c:d"},
                                         BadTextCase{"UnknownDefault", "tune:x=4:c"},
                                         BadTextCase{"RepeatedDefault", "tune:d=4,d=8:c"},
                                         BadTextCase{"DefaultLengthNotAPowerOfTwo", "tune:d=3:c"},
                                         BadTextCase{"DefaultOctaveOutOfRange", "tune:o=3:c"},
                                         BadTextCase{"LengthNotAPowerOfTwo", "tune:d=4:12c"},
                                         BadTextCase{"LengthOfSixtyFour", "tune:d=4:64c"},
                                         BadTextCase{"UpperCaseNote", "tune:d=4:C"},
                                         BadTextCase{"UnknownNote", "tune:d=4:x"},
                                         BadTextCase{"SharpOfE", "tune:d=4:e#"},
                                         BadTextCase{"FlatSign", "tune:d=4:db"},
                                         BadTextCase{"OctaveOutOfRange", "tune:d=4:c8"},
                                         BadTextCase{"PauseWithAnOctave", "tune:d=4:p5"},
                                         BadTextCase{"DotBeforeTheOctave", "tune:d=4:c.5"},
                                         BadTextCase{"TwoDots", "tune:d=4:c.."},
                                         BadTextCase{"DottedThirtySecond", "tune:d=4:32c."},
                                         BadTextCase{"EmptyEntry", "tune:d=4:c,,d"},
                                         BadTextCase{"TrailingComma", "tune:d=4:c,"},
                                         BadTextCase{"SpaceAfterComma", "tune:d=4:c, d"}),
                         test::CaseName());

} // namespace
} // namespace ringscribe
