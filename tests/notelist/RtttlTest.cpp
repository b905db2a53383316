// The RTTTL text: its header's choices, each entry's form, the tune's name and tempo, the tracks
// it refuses, and the text read back into the phone-lengths list it was written from.
#include "notelist/Rtttl.h"

#include "midi/MidiFile.h"
#include "notelist/PhoneLengths.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/notelist/RtttlReader.h"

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

// What a player reads for each entry of a phone list: the same notes, pauses and lengths, each
// note in its own octave or, outside octaves 4 to 7, in the nearest of them.
std::vector<RtttlEntry> asPlayed(const std::vector<ListEntry>& entries) {
    static constexpr std::array<const char*, 12> names{"c",  "c#", "d",  "d#", "e",  "f",
                                                       "f#", "g",  "g#", "a",  "a#", "b"};
    std::vector<RtttlEntry> played;
    for (const ListEntry& entry : entries) {
        if (entry.key) {
            played.push_back(
                {names[*entry.key % 12], std::clamp(*entry.key / 12 - 1, 4, 7), entry.denominator});
        } else {
            played.push_back({"p", std::nullopt, entry.denominator});
        }
    }
    return played;
}

int movedCount(const std::vector<ListEntry>& entries) {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const ListEntry& e) {
        return e.key && (*e.key < 60 || *e.key >= 108);
    }));
}

struct WriterCase {
    const char* name;
    std::vector<ListEntry> entries;
    const char* text; // after "tune:"
};

void PrintTo(const WriterCase& row, std::ostream* os) {
    *os << row.name;
}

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
        WriterCase{"ExtremeKeysMoveByManyOctaves",
                   {note(0, 8), note(127, 8), note(11, 8)},
                   "d=8,o=4,b=120:c,g7,b"},
        // The written octaves choose the header's, not the keys' own: two notes of octave 2
        // and one of octave 3 are all written in octave 4.
        WriterCase{"MovedOctavesCountAsWritten",
                   {note(36, 4), note(38, 4), note(48, 4), note(84, 4), note(86, 4)},
                   "d=4,o=4,b=120:c,d,c,c6,d6"}),
    [](const testing::TestParamInfo<WriterCase>& info) { return info.param.name; });

TEST(RtttlWriter, WritesTheTempoItIsGiven) {
    for (const std::int64_t beats : {4, 63, 92, 900, 60000000}) {
        const RtttlTune tune = writeRtttl("x", beats, {note(69, 4)});
        EXPECT_EQ(tune.text, "x:d=4,o=4,b=" + std::to_string(beats) + ":a");
        EXPECT_EQ(readRtttl(tune.text).beats, beats);
    }
}

struct NameCase {
    const char* name;
    const char* midiPath;
    const char* tuneName;
};

void PrintTo(const NameCase& row, std::ostream* os) {
    *os << row.name;
}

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
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// A file of one track whose only note is middle C, with the tempo events given.
std::unique_ptr<TMidiFile> loadedFile(const std::vector<std::uint32_t>& tempos,
                                      std::uint16_t ticksPerQuarter = 96) {
    TrackBody body;
    for (const std::uint32_t tempo : tempos) {
        body.tempo(0, tempo);
    }
    body.noteOn(0, 0, 60).noteOff(96, 0, 60).endOfTrack();
    auto midiFile = std::make_unique<TMidiFile>(nullptr);
    midiFile->LoadFromBytes(SmfBuilder().header(0, 1, ticksPerQuarter).track(body).bytes());
    return midiFile;
}

std::int64_t beatsOf(const TMidiFile& midiFile) {
    return rtttlBeatsPerMinute(midiFile.microsPerTick(), midiFile.TicksPerQuarter());
}

struct TempoCase {
    const char* name;
    std::vector<std::uint32_t> tempos; // microseconds per quarter note
    std::int64_t beats;
};

void PrintTo(const TempoCase& row, std::ostream* os) {
    *os << row.name;
}

class RtttlTempoTest : public testing::TestWithParam<TempoCase> {};

TEST_P(RtttlTempoTest, IsTheFilesTempoRounded) {
    EXPECT_EQ(beatsOf(*loadedFile(GetParam().tempos)), GetParam().beats);
}

INSTANTIATE_TEST_SUITE_P(
    Tempos, RtttlTempoTest,
    testing::Values(TempoCase{"NoTempoIsTheDefault", {}, 120}, TempoCase{"Exact", {500000}, 120},
                    // 91.99997: Bpm drops the fraction and reads 91.
                    TempoCase{"RoundsUpWhereBpmTruncates", {652174}, 92},
                    TempoCase{"RoundsDown", {461538}, 130}, TempoCase{"HalfRoundsUp", {960000}, 63},
                    TempoCase{"Slowest", {0xFFFFFF}, 4}, TempoCase{"Fastest", {1}, 60000000},
                    // The reader keeps one tempo for the whole file, the last it read, and
                    // playback runs at it: the tune is written at that tempo.
                    TempoCase{"LastTempoReadAsPlaybackHasIt", {500000, 1000000}, 60}),
    [](const testing::TestParamInfo<TempoCase>& info) { return std::string(info.param.name); });

TEST(RtttlTempo, KeepsTheTempoAtLargeAndOddDivisions) {
    for (const std::uint16_t division : {1, 3, 480, 65535}) {
        EXPECT_EQ(beatsOf(*loadedFile({652174}, division)), 92) << division;
    }
}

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
        midiFile.LoadFromBytes(SmfBuilder().header(0, 1, ticksPerQuarter).track(body).bytes());
        return midiFile.TrackAt(0);
    }

    static std::vector<ListEntry> phoneList(const TMidiTrack& track, std::int32_t division) {
        std::vector<ListEntry> entries;
        phoneEntries(track, division, [&entries](const ListEntry& entry) {
            entries.push_back(entry);
            return true;
        });
        return entries;
    }

    static std::string refusal(const TMidiTrack& track, std::int32_t division) {
        try {
            rtttlOfTrack("tune", track, division, 120);
        } catch (const ERtttlError& error) {
            return error.message();
        }
        return "no refusal";
    }

    TMidiFile midiFile{nullptr};
};

TEST_F(RtttlOfTrack, WritesThePhoneLengthsList) {
    // Quarter notes ending a tick early and a dotted quarter: the phone list has no pause
    // between the quarters, and an eighth of silence after the dotted one.
    TrackBody body;
    body.noteOn(0, 0, 76).noteOff(95, 0, 76).noteOn(1, 0, 75).noteOff(95, 0, 75);
    body.noteOn(1, 0, 76).noteOff(143, 0, 76).noteOn(1, 0, 71).noteOff(47, 0, 71);
    const TMidiTrack& track = load(body.endOfTrack());
    const RtttlTune tune = rtttlOfTrack("Elise", track, 96, 125);
    EXPECT_EQ(tune.text, "Elise:d=4,o=5,b=125:e,d#,e,8p,8b4");
    EXPECT_EQ(tune.movedNotes, 0);
    EXPECT_EQ(readRtttl(tune.text).entries, asPlayed(phoneList(track, 96)));
}

TEST_F(RtttlOfTrack, CountsTheNotesMoved) {
    const RtttlTune tune = rtttlOfTrack("low", load(melody({36, 48, 60, 120})), 96, 120);
    EXPECT_EQ(tune.text, "low:d=4,o=4,b=120:c,c,c,c7");
    EXPECT_EQ(tune.movedNotes, 3);
    EXPECT_EQ(rtttlMovedNotesText(tune.movedNotes),
              "3 notes were moved by whole octaves into octaves 4 to 7, which RTTTL players play");
    EXPECT_EQ(rtttlMovedNotesText(1),
              "1 note was moved by whole octaves into octaves 4 to 7, which RTTTL players play");
    EXPECT_EQ(rtttlMovedNotesText(0), "");
}

TEST_F(RtttlOfTrack, RefusesTracksWithoutAText) {
    EXPECT_EQ(refusal(load(melody({60, 62}), 0), 0), rtttlWithoutDivisionText);
    EXPECT_EQ(refusal(load(TrackBody().text(0, 3, "Empty").endOfTrack()), 96),
              rtttlWithoutNotesText);
    // Notes shorter than half a 1/32 have no place on the phone's grid.
    EXPECT_EQ(refusal(load(melody({60}, 5)), 96), rtttlWithoutNotesText);
}

TEST_F(RtttlOfTrack, RefusesASilenceLongerThanAnyTune) {
    // One tick a quarter: a note after the longest delta time follows 67 million whole notes
    // of silence.
    const TMidiTrack& track =
        load(TrackBody().noteOn(0x0FFFFFFF, 0, 60).noteOff(1, 0, 60).endOfTrack(), 1);
    EXPECT_EQ(refusal(track, 1),
              "The melody is too long for RTTTL: more than 100000 notes and pauses");
}

TEST_F(RtttlOfTrack, LongMelodyIsWrittenWhole) {
    std::vector<int> keys;
    for (int i = 0; i < 5000; ++i) {
        keys.push_back(60 + (i * 7) % 36);
    }
    const TMidiTrack& track = load(melody(keys, 48));
    const RtttlTune tune = rtttlOfTrack("long", track, 96, 140);
    const test::RtttlRead read = readRtttl(tune.text);
    ASSERT_EQ(read.entries.size(), 5000u);
    EXPECT_EQ(read.entries, asPlayed(phoneList(track, 96)));
    EXPECT_EQ(read.length, 8);
    EXPECT_EQ(read.beats, 140);
}

// On tracks of random notes over the whole key range (chords, overlaps, gaps, odd lengths and
// divisions), the text reads back as the phone list, octave moves aside, and its header holds
// a most frequent length and octave, the shortest and the lowest of those tied.
TEST_F(RtttlOfTrack, RandomTracksReadBackAsThePhoneList) {
    std::mt19937 random(20240612);
    const auto below = [&random](std::uint32_t bound) { return random() % bound; };
    int written = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::uint16_t division =
            std::array<std::uint16_t, 6>{1, 3, 24, 96, 480, 65535}[below(6)];
        TrackBody body;
        std::uint32_t delta = 0;
        for (std::uint32_t i = below(60); i > 0; --i) {
            const int key = static_cast<int>(below(128));
            const std::uint32_t length = 1 + below(division * 5u);
            body.noteOn(delta, 0, key).noteOff(length, 0, key);
            delta = below(3) == 0 ? 0 : below(division * 3u);
        }
        const TMidiTrack& track = load(body.endOfTrack(), division);
        const std::vector<ListEntry> list = phoneList(track, division);
        if (list.empty()) {
            EXPECT_EQ(refusal(track, division), rtttlWithoutNotesText);
            continue;
        }
        ++written;
        const RtttlTune tune = rtttlOfTrack("random", track, division, 97);
        EXPECT_EQ(tune.movedNotes, movedCount(list));
        const test::RtttlRead read = readRtttl(tune.text);
        ASSERT_EQ(read.entries, asPlayed(list));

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

struct BadTextCase {
    const char* name;
    const char* text;
};

void PrintTo(const BadTextCase& row, std::ostream* os) {
    *os << row.name;
}

class RtttlReaderRefuses : public testing::TestWithParam<BadTextCase> {};

// The reader is only as good as what it refuses: each row is a fault the writer could make.
TEST_P(RtttlReaderRefuses, TextOutsideTheGrammar) {
    EXPECT_THROW(readRtttl(GetParam().text), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RtttlReaderRefuses,
    testing::Values(
        BadTextCase{"TwoSections", "tune:c,d"}, BadTextCase{"FourSections", "tune:d=4:c:d"},
        BadTextCase{"UnknownDefault", "tune:x=4:c"},
        BadTextCase{"RepeatedDefault", "tune:d=4,d=8:c"},
        BadTextCase{"DefaultLengthNotAPowerOfTwo", "tune:d=3:c"},
        BadTextCase{"DefaultOctaveOutOfRange", "tune:o=3:c"},
        BadTextCase{"LengthNotAPowerOfTwo", "tune:d=4:12c"},
        BadTextCase{"LengthOfSixtyFour", "tune:d=4:64c"},
        BadTextCase{"UpperCaseNote", "tune:d=4:C"}, BadTextCase{"UnknownNote", "tune:d=4:x"},
        BadTextCase{"SharpOfE", "tune:d=4:e#"}, BadTextCase{"FlatSign", "tune:d=4:db"},
        BadTextCase{"OctaveOutOfRange", "tune:d=4:c8"},
        BadTextCase{"PauseWithAnOctave", "tune:d=4:p5"}, BadTextCase{"DottedLength", "tune:d=4:c."},
        BadTextCase{"EmptyEntry", "tune:d=4:c,,d"}, BadTextCase{"TrailingComma", "tune:d=4:c,"},
        BadTextCase{"SpaceAfterComma", "tune:d=4:c, d"}),
    [](const testing::TestParamInfo<BadTextCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ringscribe
