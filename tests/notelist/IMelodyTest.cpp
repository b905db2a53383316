// iMelody text: each note's form, the octave prefixes and moves, the header, the folded lines,
// and the text of every part of the corpora read back into the phone list's line.
#include "notelist/IMelody.h"

#include "midi/Tempo.h"
#include "notelist/ListSong.h"
#include "notelist/RingTones.h"
#include "tests/notelist/IMelodyReader.h"
#include "tests/notelist/SongCorpus.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

namespace ringscribe {
namespace {

using test::IMelodyNote;
using test::readIMelody;

ListEntry note(int key, std::int64_t denominator, std::int64_t numerator = 1) {
    return {static_cast<std::uint8_t>(key), denominator, 0, numerator};
}

ListEntry rest(std::int64_t denominator, std::int64_t numerator = 1) {
    return {std::nullopt, denominator, 0, numerator};
}

std::vector<IMelodyNote> asRead(const std::vector<ListEntry>& entries) {
    std::vector<IMelodyNote> notes;
    for (const ListEntry& entry : entries) {
        notes.push_back({entry.key ? std::optional<int>(*entry.key) : std::nullopt, entry.numerator,
                         entry.denominator});
    }
    return notes;
}

std::string melodyOf(const std::string& text) {
    const std::size_t start = text.find("MELODY:") + 7;
    return text.substr(start, text.find("\r\n", start) - start);
}

struct WriterCase : test::NamedCase {
    std::vector<ListEntry> entries;
    const char* melody;
    int moved = 0;
    // The keys read back, where moved notes give others.
    std::vector<int> keysRead = {};
};

class IMelodyWriterTest : public testing::TestWithParam<WriterCase> {};

TEST_P(IMelodyWriterTest, WritesTheMelodyAPhoneReadsBack) {
    const WriterCase& row = GetParam();
    const IMelodyTune tune = writeIMelody("tune", 120, row.entries);
    EXPECT_EQ(melodyOf(tune.text), row.melody);
    EXPECT_EQ(tune.movedNotes, row.moved);
    std::vector<IMelodyNote> expected = asRead(row.entries);
    auto key = row.keysRead.begin();
    for (IMelodyNote& read : expected) {
        if (read.key && key != row.keysRead.end()) {
            read.key = *key++;
        }
    }
    EXPECT_EQ(readIMelody(tune.text).notes, expected);
}

// Key 60 is *3c, key 69 (A 440 Hz) *3a, key 33 (A 55 Hz) *0a.
INSTANTIATE_TEST_SUITE_P(
    Rows, IMelodyWriterTest,
    testing::Values(
        WriterCase{"EveryLengthFromWholeTo32nd",
                   {note(60, 1), note(60, 2), note(60, 4), note(60, 8), note(60, 16), note(60, 32)},
                   "*3c0c1c2c3c4c5"},
        WriterCase{"DottedLengthsAndRests",
                   {note(69, 4, 3), rest(8), rest(4, 3), note(69, 32)},
                   "*3a1.r3r1.a5"},
        WriterCase{"SharpsBeforeTheLetter",
                   {note(61, 4), note(63, 4), note(66, 4), note(68, 4), note(70, 4), note(71, 4)},
                   "*3#c2#d2#f2#g2#a2b2"},
        WriterCase{"PrefixAtEveryChangeOfOctaveOnly",
                   {note(33, 4), note(35, 4), rest(4), note(36, 4), note(48, 4), note(47, 4)},
                   "*0a2b2r2*1c2*2c2*1b2"},
        WriterCase{"OctaveEdgesStayInside", {note(24, 8), note(131, 8)}, "*0c3*8b3"},
        // Two octaves below *0: the whole line moves up two octaves, its steps kept.
        WriterCase{"LowLineMovesAsAWhole",
                   {note(0, 4), note(2, 4), note(12, 4)},
                   "*0c2d2*1c2",
                   0,
                   {24, 26, 36}},
        // Wider than the nine octaves: the whole line moves up two octaves, where most of it
        // fits, and the note still above *8 moves down alone.
        WriterCase{"WideLineMovesThenTheNoteLeftOutside",
                   {note(10, 4), note(60, 4), note(62, 4), note(150, 4)},
                   "*0#a2*5c2d2*8#f2",
                   1,
                   {34, 84, 86, 126}}),
    test::CaseName());

TEST(IMelodyWriter, WritesTheHeaderAndEndsEveryLineInCrLf) {
    const IMelodyTune tune = writeIMelody("Hook 2", 96, {note(60, 4), rest(8)});
    EXPECT_EQ(tune.text, "BEGIN:IMELODY\r\nVERSION:1.2\r\nFORMAT:CLASS1.0\r\nNAME:Hook 2\r\n"
                         "BEAT:96\r\nMELODY:*3c2r3\r\nEND:IMELODY\r\n");
}

TEST(IMelodyWriter, HoldsTheBeatWithinTheFormatsTempos) {
    for (const auto& [given, written] : {std::pair{10, "25"}, std::pair{25, "25"},
                                         std::pair{900, "900"}, std::pair{2000, "900"}}) {
        EXPECT_EQ(readIMelody(writeIMelody("tune", given, {note(60, 4)}).text).fields.at("BEAT"),
                  written);
    }
}

// A long melody goes on in lines of at most 75 characters that begin with a space, broken
// between notes, so that a phone that does not join lines still reads whole notes.
TEST(IMelodyWriter, FoldsALongMelodyBetweenNotes) {
    std::vector<ListEntry> entries;
    for (int i = 0; i < 200; ++i) {
        entries.push_back(i % 3 == 0 ? note(61 + 12 * (i % 2), 4, 3) : note(60, 16));
    }
    const IMelodyTune tune = writeIMelody("tune", 120, entries);
    std::size_t continued = 0;
    for (std::size_t at = tune.text.find("\r\n "); at != std::string::npos;
         at = tune.text.find("\r\n ", at + 1)) {
        ++continued;
        EXPECT_TRUE(tune.text[at + 3] == '*' || tune.text[at + 3] == '#' ||
                    tune.text[at + 3] == 'c')
            << "a continuation begins inside a note at " << at;
    }
    EXPECT_GT(continued, 5U);
    EXPECT_EQ(readIMelody(tune.text).notes, asRead(entries));
}

TEST(IMelodyWriter, RefusesALengthTheFormatHasNot) {
    EXPECT_THROW(writeIMelody("tune", 120, {note(60, 5)}), std::invalid_argument);
    EXPECT_THROW(writeIMelody("tune", 120, {note(60, 64)}), std::invalid_argument);
    EXPECT_THROW(writeIMelody("tune", 120, {note(60, 8, 5)}), std::invalid_argument);
}

TEST(IMelodyName, IsThePrintableFileNameThatFitsItsLine) {
    EXPECT_EQ(iMelodyName("/music/Hook of the Song.mid"), "Hook of the Song");
    EXPECT_EQ(iMelodyName("C:\\tunes\\b\xC3\xA4r.mid"), "br");
    EXPECT_EQ(iMelodyName("  spaced  .mid"), "spaced");
    EXPECT_EQ(iMelodyName("/music/\xC3\xA4.mid"), "tune");
    EXPECT_EQ(iMelodyName(std::string(100, 'x') + ".mid"), std::string(70, 'x'));
}

// Every part of the fuzz corpus and the shared game songs: the text reads back as the phone
// list's line, at the list's tempo, or the part is refused with the reason the list gives.
TEST(IMelodyOfParts, EveryPartOfTheCorporaReadsBackAsThePhoneList) {
    if (!test::haveGameSongs()) {
        GTEST_SKIP() << "the shared game songs are not at " << test::gameSongs;
    }
    int written = 0;
    const int parts = test::forEachCorpusPart([&written](const ListedPart& listed) {
        const NoteList& list = listed.list();
        RingTone<std::string> tone;
        try {
            tone = partIMelody(listed);
        } catch (const ERingToneError& error) {
            EXPECT_TRUE(!listed.timing().hasGrid() || list.entries.empty()) << error.message();
            return;
        }
        ++written;
        const test::IMelodyRead read = readIMelody(tone.contents);
        EXPECT_EQ(read.fields.at("NAME"), iMelodyName(listed.song().path()));
        const std::int64_t beats = tempo::roundedBeatsPerMinute(*listed.microsPerQuarter());
        EXPECT_EQ(read.fields.at("BEAT"), std::to_string(std::clamp<std::int64_t>(
                                              beats, iMelodySlowestBeats, iMelodyFastestBeats)));
        ASSERT_EQ(read.notes.size(), list.entries.size());
        int moved = 0;
        for (std::size_t i = 0; i < read.notes.size(); ++i) {
            const ListEntry& entry = list.entries[i];
            EXPECT_EQ(read.notes[i].numerator, entry.numerator) << i;
            EXPECT_EQ(read.notes[i].denominator, entry.denominator) << i;
            ASSERT_EQ(read.notes[i].key.has_value(), entry.key.has_value()) << i;
            if (entry.key) {
                EXPECT_EQ((*read.notes[i].key - *entry.key) % 12, 0) << i;
                moved += *read.notes[i].key != *entry.key ? 1 : 0;
            }
        }
        // The phone list lies within *1 to *8 but for a line higher than any tune: no note
        // moves but the ones the moves count.
        EXPECT_EQ(moved, tone.movedNotes);
        EXPECT_EQ(tone.cut, list.cut);
    });
    RecordProperty("parts", parts);
    RecordProperty("written", written);
    EXPECT_GT(written, 300) << "of " << parts << " parts";
}

} // namespace
} // namespace ringscribe
