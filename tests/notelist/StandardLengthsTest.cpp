// Tests of the standard rule: each note and gap of a track as a fraction of a whole note.
#include "notelist/StandardLengths.h"

#include "midi/SmfReader.h"
#include "notelist/NoteList.h"
#include "notelist/NoteName.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/notelist/NoteListOf.h"
#include "tests/support/NamedCase.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

namespace ringscribe {
namespace {

using test::SmfBuilder;
using test::TrackBody;

// Checks how a track becomes a list of notes and pauses whose lengths read as fractions of a whole
// note, and where that list is cut off. Most tests describe notes by start, length and key, turn
// them into the bytes of a MIDI file, decode those into the fixture and compare the listed entries
// as text. Tests that need unclosed notes, other channels or a second track build the track events
// by hand. The division behind the fractions is also tested on its own, without a file.
struct Note {
    std::int32_t start;
    std::int32_t length;
    int key;
};

// A one-track file holding each note as a note-on at its start and a note-off at its end;
// at one tick, note-offs come before note-ons.
SmfBuilder oneTrackFile(std::uint16_t ticksPerQuarter, const std::vector<Note>& notes) {
    std::vector<std::tuple<std::int32_t, bool, int>> events; // time, is note-on, key
    for (const Note& note : notes) {
        events.emplace_back(note.start, true, note.key);
        events.emplace_back(note.start + note.length, false, note.key);
    }
    // False sorts before true, so at a shared tick the note-off comes first; otherwise a repeated
    // key would start again before its earlier note was closed. The key is not compared, so the
    // stable sort keeps chord notes in the order the test gives them.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    TrackBody body;
    std::int32_t now = 0;
    for (const auto& [time, on, key] : events) {
        // Sorted events keep this from going negative as long as no note starts before tick 0 or
        // has a negative length.
        const auto delta = static_cast<std::uint32_t>(time - now);
        if (on) {
            body.noteOn(delta, 0, key);
        } else {
            body.noteOff(delta, 0, key);
        }
        now = time;
    }
    return SmfBuilder().header(0, 1, ticksPerQuarter).track(body.endOfTrack());
}

// Back-to-back notes of one quarter each.
std::vector<Note> melody(int count) {
    std::vector<Note> notes;
    for (int i = 0; i < count; ++i) {
        // A quarter is 96 ticks here, so callers must pass 96 ticks per quarter to get entries of
        // 1/4. The notes leave no gaps, so entry i is note i, with key 60 + i % 12.
        notes.push_back({i * 96, 96, 60 + i % 12});
    }
    return notes;
}

class StandardList : public testing::Test {
protected:
    // The standard list of a track of the file.
    NoteList list(const SmfBuilder& file, std::int32_t track = 0) {
        // A test may list several files in turn through the same member, so decoding has to
        // replace the tracks of the file before.
        decodeSmfBytes(file.bytes(), song);
        return listNotes(*song.tracks.at(static_cast<std::size_t>(track)),
                         SongTiming(song.ticksPerQuarter), ListLengths::standard);
    }

    SmfContents song;
};

using Entries = std::vector<std::string>;

TEST_F(StandardList, FirstNoteAfterTickZeroIsPrecededByAPause) {
    const NoteList listed = list(oneTrackFile(480, {{480, 480, 61}}));
    EXPECT_EQ(test::entryTexts(listed), (Entries{"p (1/4)", "C#2 (1/4)"}));
    EXPECT_EQ(listed.lastNoteTime, 480);
    EXPECT_FALSE(listed.cut);
}

TEST_F(StandardList, NotesAndTheGapsBetweenThem) {
    // With 96 ticks per quarter a whole note is 384 ticks: 95 ticks give 384 / 95 = 4 and 97 give
    // 3, both truncated. The third note ends at 287, so even the single tick before 288 is listed
    // as a pause, 1/384.
    const NoteList listed =
        list(oneTrackFile(96, {{0, 96, 60}, {96, 48, 62}, {192, 95, 0}, {288, 97, 127}}));
    EXPECT_EQ(test::entryTexts(listed),
              (Entries{"C2 (1/4)", "D2 (1/8)", "p (1/8)", "C-3 (1/4)", "p (1/384)", "G7 (1/3)"}));
    EXPECT_EQ(listed.lastNoteTime, 288);
}

TEST_F(StandardList, ChordsAndOverlapsGetNoPauseAndSetThePreviousEnd) {
    // The chord's second note ends first; the gap after it is measured from its end.
    const NoteList listed =
        list(oneTrackFile(96, {{0, 96, 60}, {0, 48, 64}, {96, 96, 67}, {144, 96, 72}}));
    // The second chord note ends at 48, which leaves 48 ticks, an eighth, before the note at 96,
    // although the first one sounds until 96. The note at 144 starts before the previous end at
    // 192, so no pause comes between them.
    EXPECT_EQ(test::entryTexts(listed),
              (Entries{"C2 (1/4)", "E2 (1/8)", "p (1/8)", "G2 (1/4)", "C3 (1/4)"}));
    EXPECT_EQ(listed.lastNoteTime, 144);
}

TEST_F(StandardList, NotesWithoutALengthAreNotListed) {
    TrackBody body;
    // Deltas add up: the notes start at ticks 10, 20 and 96. The pause of 1/4 covers all 96 ticks
    // from the start, so the two unlisted notes neither split it nor move the previous end.
    body.noteOn(10, 0, 70) // never closed
        .noteOn(10, 0, 71) // closed at the same tick
        .noteOff(0, 0, 71)
        .noteOff(0, 1, 70) // another channel: closes nothing
        .noteOn(76, 0, 60)
        .noteOff(96, 0, 60)
        .text(0, 3, "name");
    const NoteList listed = list(SmfBuilder().header(0, 1, 96).track(body));
    EXPECT_EQ(test::entryTexts(listed), (Entries{"p (1/4)", "C2 (1/4)"}));
    EXPECT_EQ(listed.lastNoteTime, 96);
}

TEST_F(StandardList, RestLongerThanAWholeNoteReadsOneOverZero) {
    // The rest is 385 ticks, one more than a whole note, and 384 / 385 truncates to 0.
    EXPECT_EQ(test::entryTexts(list(oneTrackFile(96, {{0, 96, 60}, {96 + 385, 96, 60}}))),
              (Entries{"C2 (1/4)", "p (1/0)", "C2 (1/4)"}));
}

TEST_F(StandardList, DivisionZeroGivesOneOverZeroEverywhere) {
    // Four quarters of zero ticks are zero, so both the gap of 5 ticks and the note of 3 ticks
    // divide to 0.
    EXPECT_EQ(test::entryTexts(list(oneTrackFile(0, {{5, 3, 60}}))),
              (Entries{"p (1/0)", "C2 (1/0)"}));
}

TEST_F(StandardList, ListsTheTrackAskedFor) {
    // The tracks differ in key and length, so listing the first one by mistake would show as
    // another entry.
    const NoteList listed = list(SmfBuilder()
                                     .header(1, 2, 96)
                                     .track(TrackBody().noteOn(0, 0, 50).noteOff(96, 0, 50))
                                     .track(TrackBody().noteOn(0, 0, 62).noteOff(48, 0, 62)),
                                 1);
    EXPECT_EQ(test::entryTexts(listed), Entries{"D2 (1/8)"});
}

TEST_F(StandardList, TrackWithoutNotesListsNothingAndHasNoLastNote) {
    // The only note is never closed, so it counts as no note: the last note time stays unset
    // rather than 0, which would mean a note at the start.
    const NoteList listed = list(
        SmfBuilder().header(0, 1, 96).track(TrackBody().text(0, 3, "silence").noteOn(5, 0, 60)));
    EXPECT_TRUE(listed.entries.empty());
    EXPECT_EQ(listed.lastNoteTime, std::nullopt);
    EXPECT_FALSE(listed.cut);
}

TEST_F(StandardList, LimitReachedWithANote) {
    const NoteList listed = list(oneTrackFile(96, melody(1005)));
    EXPECT_TRUE(listed.cut);
    ASSERT_EQ(listed.entries.size(), 999u);
    // Entry 999 is note 998 counted from zero; 998 % 12 is 2, so its key is 62.
    EXPECT_EQ(test::entryTexts(listed).back(), NoteName(60 + 998 % 12) + " (1/4)");
    EXPECT_EQ(listed.lastNoteTime, 998 * 96);
    EXPECT_EQ(noteListLimitText(), "Size of MIDI file exceeds limit of 999 notes");
}

TEST_F(StandardList, ExactlyNineHundredNinetyNineEntriesCountAsCut) {
    const NoteList listed = list(oneTrackFile(96, melody(999)));
    // The mark is set on reaching 999 entries, even when nothing is left out, so 998 is the
    // longest list that is not cut.
    EXPECT_TRUE(listed.cut);
    EXPECT_EQ(listed.entries.size(), 999u);
    EXPECT_FALSE(list(oneTrackFile(96, melody(998))).cut);
}

TEST_F(StandardList, LimitReachedWithAPauseDropsTheNoteAfterIt) {
    // Pause, note, pause, note, ...: entry 999 is a pause.
    std::vector<Note> notes;
    for (int i = 0; i < 600; ++i) {
        // Each note fills the second half of a 192-tick step, so a 96-tick pause comes before
        // every one, the first included.
        notes.push_back({i * 192 + 96, 96, 64});
    }
    const NoteList listed = list(oneTrackFile(96, notes));
    EXPECT_TRUE(listed.cut);
    const Entries entries = test::entryTexts(listed);
    ASSERT_EQ(entries.size(), 999u);
    EXPECT_EQ(entries[997], "E2 (1/4)");
    EXPECT_EQ(entries[998], "p (1/4)");
    // Index 997 holds note 498 counted from zero, as 2 * 498 + 1 = 997. The pause at index 998
    // leads to note 499, which is dropped, so the last note time stays that of note 498.
    EXPECT_EQ(listed.lastNoteTime, 498 * 192 + 96);
}

// The name comes from the base, which aggregate initialisation fills first; that is why the rows
// below start with it.
struct DenominatorCase : test::NamedCase {
    std::int32_t ticksPerQuarter;
    std::int64_t ticks;
    std::int64_t denominator;
};

class DenominatorTest : public testing::TestWithParam<DenominatorCase> {};

TEST_P(DenominatorTest, TruncatesFourQuartersOverLength) {
    EXPECT_EQ(lengthDenominator(GetParam().ticksPerQuarter, GetParam().ticks),
              GetParam().denominator);
}

// The results are 4 * ticksPerQuarter / ticks without rounding: 1920 / 490 is 3.9 and gives 3,
// 1920 / 720 is 2.7 and gives 2. A 16-bit division at its highest gives 262140 for one tick, which
// needs more than 16 bits.
INSTANTIATE_TEST_SUITE_P(Cases, DenominatorTest,
                         testing::Values(DenominatorCase{"Whole", 480, 1920, 1},
                                         DenominatorCase{"Half", 480, 960, 2},
                                         DenominatorCase{"DottedQuarterTruncates", 480, 720, 2},
                                         DenominatorCase{"NotRounded", 480, 490, 3},
                                         DenominatorCase{"Quarter", 480, 480, 4},
                                         DenominatorCase{"ShortQuarter", 480, 470, 4},
                                         DenominatorCase{"Eighth", 480, 240, 8},
                                         DenominatorCase{"TripletEighth", 480, 160, 12},
                                         DenominatorCase{"Sixteenth", 480, 120, 16},
                                         DenominatorCase{"LongerThanWhole", 480, 1921, 0},
                                         DenominatorCase{"OneTick", 65535, 1, 262140},
                                         DenominatorCase{"DivisionZero", 0, 7, 0}),
                         test::CaseName());

} // namespace
} // namespace ringscribe
