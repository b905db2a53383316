// The phone-lengths list: the grid units, each step of the rule, its limit and what it leaves
// as the standard list has it.
#include "notelist/PhoneLengths.h"

#include "notelist/NoteList.h"
#include "notelist/NoteName.h"
#include "tests/notelist/NoteListOf.h"
#include "tests/support/NamedCase.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <tuple>

namespace ringscribe {
namespace {

// Times in ticks; a time past the largest tick count wraps as the track's sums do.
struct Note {
    std::int64_t start;
    std::int64_t length;
    int key;
};

std::unique_ptr<TMidiEvent> noteEvent(std::uint8_t status, int key, std::int64_t delta) {
    auto event = std::make_unique<TMidiEvent>();
    event->status = status;
    event->data1 = static_cast<std::uint8_t>(key);
    event->data2 = status == 0x90 ? 100 : 64;
    event->deltaTicks = static_cast<std::int32_t>(static_cast<std::uint32_t>(delta));
    return event;
}

// Fills `track` with a note-on at each start and a note-off at each end; at one tick, note-offs
// come before note-ons.
void fill(TMidiTrack& track, const std::vector<Note>& notes) {
    std::vector<std::tuple<std::int64_t, bool, int>> events; // time, is note-on, key
    for (const Note& note : notes) {
        events.emplace_back(note.start, true, note.key);
        events.emplace_back(note.start + note.length, false, note.key);
    }
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    std::int64_t now = 0;
    for (const auto& [time, on, key] : events) {
        track.AddEvent(*noteEvent(on ? 0x90 : 0x80, key, time - now));
        now = time;
    }
}

class PhoneList : public testing::Test {
protected:
    // Lists a track of `notes` at `ticksPerQuarter` ticks a quarter note into `list`.
    void convert(std::int32_t ticksPerQuarter, const std::vector<Note>& notes,
                 ListLengths lengths = ListLengths::phone) {
        track = std::make_unique<TMidiTrack>();
        fill(*track, notes);
        list = listNotes(*track, SongTiming(ticksPerQuarter), lengths);
    }

    // The entries as "tone (1/n)".
    std::vector<std::string> entries() const { return test::entryTexts(list); }

    std::vector<std::int64_t> startTicks() const {
        std::vector<std::int64_t> starts;
        for (const ListEntry& entry : list.entries) {
            starts.push_back(entry.startTick);
        }
        return starts;
    }

    std::unique_ptr<TMidiTrack> track;
    NoteList list;
};

struct UnitCase : test::NamedCase {
    std::int32_t ticksPerQuarter;
    std::int64_t ticks;
    std::int64_t unit;
};

class GridUnitTest : public testing::TestWithParam<UnitCase> {};

TEST_P(GridUnitTest, RoundsToTheNearestThirtySecondHalfUp) {
    EXPECT_EQ(gridUnit(GetParam().ticks, GetParam().ticksPerQuarter), GetParam().unit);
}

// With 96 ticks a quarter, a unit is 12 ticks.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridUnitTest,
    testing::Values(
        UnitCase{"Zero", 96, 0, 0}, UnitCase{"Quarter", 96, 96, 8},
        UnitCase{"HalfAUnitRoundsUp", 96, 6, 1}, UnitCase{"BelowHalfRoundsDown", 96, 5, 0},
        UnitCase{"NegativeHalfRoundsUpToZero", 96, -6, 0},
        UnitCase{"NegativeBeyondHalfRoundsDown", 96, -7, -1}, UnitCase{"OddDivision", 3, 1, 3},
        UnitCase{"OddDivisionNegative", 3, -1, -3}, UnitCase{"LargestDivisionOneTick", 65535, 1, 0},
        UnitCase{"LargestDivisionJustHalfAUnit", 65535, 4096, 1},
        UnitCase{"LargestDivisionJustBelowHalf", 65535, 4095, 0},
        UnitCase{"PastTheLargestTickCount", 96, std::int64_t{1} << 32, 357913941},
        UnitCase{"FarBelowZero", 1, -(std::int64_t{1} << 32), -(std::int64_t{1} << 35)}),
    test::CaseName());

struct RuleCase : test::NamedCase {
    std::int32_t ticksPerQuarter;
    std::vector<Note> notes;
    std::vector<std::string> entries;
};

class PhoneRuleTest : public PhoneList, public testing::WithParamInterface<RuleCase> {};

TEST_P(PhoneRuleTest, ListsThePhoneEntries) {
    convert(GetParam().ticksPerQuarter, GetParam().notes);
    EXPECT_EQ(entries(), GetParam().entries);
    EXPECT_FALSE(list.cut);
}

constexpr std::int64_t wrap = std::int64_t{1} << 31;

// 96 ticks a quarter unless the row says otherwise: a grid unit is 12 ticks. Key 60 is C2.
INSTANTIATE_TEST_SUITE_P(
    Rows, PhoneRuleTest,
    testing::Values(
        // C2 is held over a tick's gap, D2 is not held over a rest longer than itself, E2 fills
        // 25 units with a 3/4 and keeps nothing after it.
        RuleCase{"TheIssuesExample",
                 96,
                 {{0, 95, 60}, {96, 40, 62}, {250, 300, 64}},
                 {"C2 (1/4)", "D2 (1/16)", "p (1/4)", "p (1/16)", "p (1/32)", "E2 (3/4)"}},
        // On the grid.
        RuleCase{"StartBelowHalfAUnitRoundsDown", 96, {{5, 13, 60}}, {"C2 (1/16)"}},
        RuleCase{"OddDivision", 3, {{1, 2, 60}}, {"C2 (1/8)"}},
        RuleCase{"TripletsFallOnTheGrid",
                 96,
                 {{0, 32, 60}, {32, 32, 62}, {64, 32, 64}},
                 {"C2 (1/16)", "p (1/32)", "D2 (1/16)", "E2 (1/16)"}},
        // Step 2: held notes.
        RuleCase{"TickEarlyEndsLeaveNoPause",
                 96,
                 {{0, 95, 60}, {96, 95, 62}, {192, 95, 64}},
                 {"C2 (1/4)", "D2 (1/4)", "E2 (1/4)"}},
        RuleCase{"StaccatoNoteIsHeld", 96, {{0, 48, 60}, {96, 96, 62}}, {"C2 (1/4)", "D2 (1/4)"}},
        RuleCase{"RestLongerThanTheNoteIsKept",
                 96,
                 {{0, 24, 60}, {96, 96, 62}},
                 {"C2 (1/16)", "p (1/8)", "p (1/16)", "D2 (1/4)"}},
        RuleCase{
            "LastNoteKeepsItsOwnEnd", 96, {{0, 96, 60}, {96, 48, 62}}, {"C2 (1/4)", "D2 (1/8)"}},
        // Step 3: in the phone's octaves.
        RuleCase{
            "LowTuneRaisedByAnOctave", 96, {{0, 96, 35}, {96, 96, 47}}, {"B0 (1/4)", "B1 (1/4)"}},
        RuleCase{"VeryLowTuneRaisedByOctaves",
                 96,
                 {{0, 96, 12}, {96, 96, 31}},
                 {"C0 (1/4)", "G1 (1/4)"}},
        RuleCase{"LowestOctaveStays", 96, {{0, 96, 36}, {96, 96, 59}}, {"C0 (1/4)", "B1 (1/4)"}},
        RuleCase{"HighNotesStay", 96, {{0, 96, 120}}, {"C7 (1/4)"}},
        // Raised for its lowest note, a part this wide moves its top note alone, never past
        // MIDI's highest key.
        RuleCase{"AWidePartNeverPassesTheHighestKey",
                 96,
                 {{0, 96, 0}, {96, 96, 127}, {192, 96, 60}},
                 {"C0 (1/4)", "G7 (1/4)", "C5 (1/4)"}},
        // Step 4: the composer's lengths.
        RuleCase{
            "EveryLengthThePhoneOffers",
            96,
            {{0, 384, 60},
             {384, 288, 62},
             {672, 192, 64},
             {864, 96, 65},
             {960, 48, 67},
             {1008, 24, 69},
             {1032, 12, 71}},
            {"C2 (1/1)", "D2 (3/4)", "E2 (1/2)", "F2 (1/4)", "G2 (1/8)", "A2 (1/16)", "B2 (1/32)"}},
        RuleCase{"DottedQuarterIsAQuarterAndAPause",
                 96,
                 {{0, 144, 60}, {144, 96, 62}},
                 {"C2 (1/4)", "p (1/8)", "D2 (1/4)"}},
        RuleCase{"OneUnitShortOfAWholeNote",
                 96,
                 {{0, 372, 60}, {372, 96, 62}},
                 {"C2 (3/4)", "p (1/8)", "p (1/16)", "p (1/32)", "D2 (1/4)"}},
        RuleCase{"LongerThanAWholeNote",
                 96,
                 {{0, 480, 60}, {480, 96, 62}},
                 {"C2 (1/1)", "p (1/4)", "D2 (1/4)"}},
        // Pauses: never before the first note, never after the last.
        RuleCase{"NoLeadingPause", 96, {{192, 96, 60}}, {"C2 (1/4)"}},
        RuleCase{"PauseOfSeveralWholeNotes",
                 96,
                 {{0, 96, 60}, {96 + 3 * 384 + 48, 96, 62}},
                 {"C2 (1/4)", "p (1/1)", "p (1/1)", "p (1/1)", "p (1/8)", "D2 (1/4)"}},
        RuleCase{"NoPauseAfterTheLastNote", 96, {{0, 144, 60}}, {"C2 (1/4)"}},
        RuleCase{"DivisionZeroGivesTheStandardList", 0, {{5, 3, 60}}, {"p (1/0)", "C2 (1/0)"}},
        RuleCase{"FirstNoteBelowZero", 96, {{wrap + 96, 96, 60}}, {"C2 (1/4)"}}),
    test::CaseName());

// The grid's one voice, for the notes the line finder gives: at most one note a start, none
// under a higher note still sounding, none without a unit. 96 ticks a quarter, 12 a unit.
struct GridVoiceCase : test::NamedCase {
    std::vector<Note> notes;
    std::vector<LineNote> line;
};

class GridVoiceTest : public testing::TestWithParam<GridVoiceCase> {};

TEST_P(GridVoiceTest, KeepsOneNoteAtATime) {
    std::vector<PartNote> notes;
    for (const Note& note : GetParam().notes) {
        notes.push_back({note.start, note.start + note.length, note.key, 100});
    }
    const std::vector<LineNote> line = lineOnGrid(notes, SongTiming(96));
    ASSERT_EQ(line.size(), GetParam().line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        EXPECT_EQ(
            std::tie(line[i].key, line[i].start, line[i].end),
            std::tie(GetParam().line[i].key, GetParam().line[i].start, GetParam().line[i].end))
            << "note " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GridVoiceTest,
    testing::Values(
        GridVoiceCase{"ChordKeepsItsTopNote",
                      {{0, 96, 60}, {0, 96, 67}, {0, 96, 64}, {96, 96, 65}},
                      {{67, 0, 8}, {65, 8, 16}}},
        GridVoiceCase{"NotesStartingInOneUnitAreAChord", {{0, 96, 64}, {5, 91, 60}}, {{64, 0, 8}}},
        GridVoiceCase{"LowerNoteUnderAHeldNoteIsDropped",
                      {{0, 192, 72}, {96, 48, 60}, {192, 96, 74}},
                      {{72, 0, 16}, {74, 16, 24}}},
        GridVoiceCase{"HigherNoteCutsALowerOneShort",
                      {{0, 192, 60}, {96, 96, 72}},
                      {{60, 0, 8}, {72, 8, 16}}},
        // The top of the chord has no unit, and the notes under it are no candidates.
        GridVoiceCase{"ChordWithAnEmptyTopIsLeftOut",
                      {{0, 5, 72}, {0, 96, 60}, {96, 96, 62}},
                      {{62, 8, 16}}}),
    test::CaseName());

// Back-to-back quarter notes ending a tick early: the standard list has a pause between every
// two notes, the phone list none.
std::vector<Note> tickEarlyQuarters(int count) {
    std::vector<Note> notes;
    for (int i = 0; i < count; ++i) {
        notes.push_back({i * 96, 95, 60 + i % 12});
    }
    return notes;
}

// The tick at which each entry begins, which playback follows the list by: in the standard
// list a note's own start and a pause's from the end of the note before; in the phone list the
// entry's start on the grid, 12 ticks a unit at 96 ticks a quarter.
struct StartCase : test::NamedCase {
    ListLengths lengths;
    std::vector<Note> notes;
    std::vector<std::int64_t> startTicks;
};

class EntryStarts : public PhoneList, public testing::WithParamInterface<StartCase> {};

TEST_P(EntryStarts, GivesTheTickEachEntryBeginsAt) {
    convert(96, GetParam().notes, GetParam().lengths);
    EXPECT_EQ(startTicks(), GetParam().startTicks);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EntryStarts,
    testing::Values(
        StartCase{"StandardNotesAndPauses",
                  ListLengths::standard,
                  {{0, 95, 60}, {96, 40, 62}, {250, 300, 64}},
                  {0, 95, 96, 136, 250}},
        StartCase{"StandardLeadingPause", ListLengths::standard, {{100, 50, 60}}, {0, 100}},
        StartCase{"StandardChordSharesItsStart",
                  ListLengths::standard,
                  {{0, 96, 60}, {0, 96, 64}, {192, 96, 67}},
                  {0, 0, 96, 192}},
        // C2 units 0-8, D2 from 8, then pauses of 8, 2 and 1 units from 10, E2 from unit 21.
        StartCase{"PhoneGridStarts",
                  ListLengths::phone,
                  {{0, 95, 60}, {96, 40, 62}, {250, 300, 64}},
                  {0, 96, 120, 216, 240, 252}},
        StartCase{"NoNotesNoStarts", ListLengths::phone, {}, {}}),
    test::CaseName());

TEST_F(PhoneList, LimitReachedWithANoteKeepsTheStandardLastNoteTime) {
    const std::vector<Note> notes = tickEarlyQuarters(1100);
    convert(96, notes, ListLengths::standard);
    // Note, pause, note ...: entry 999 is the 500th note.
    ASSERT_EQ(list.lastNoteTime, 499 * 96);
    ASSERT_TRUE(list.cut);

    convert(96, notes);
    EXPECT_TRUE(list.cut);
    const std::vector<std::string> listed = entries();
    ASSERT_EQ(listed.size(), 999u);
    EXPECT_EQ(listed[998], NoteName(60 + 998 % 12) + " (1/4)");
    // Playback stops where it does with the standard list.
    EXPECT_EQ(list.lastNoteTime, 499 * 96);
}

TEST_F(PhoneList, LimitReachedInsideALongSilenceDropsTheNoteAfterIt) {
    convert(96, {{0, 96, 60}, {96 + 1000 * 384, 96, 62}});
    EXPECT_TRUE(list.cut);
    const std::vector<std::string> listed = entries();
    ASSERT_EQ(listed.size(), 999u);
    EXPECT_EQ(listed[0], "C2 (1/4)");
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "p (1/1)"), 998);
    // The standard list has three entries and ends with the second note.
    EXPECT_EQ(list.lastNoteTime, 96 + 1000 * 384);
}

TEST_F(PhoneList, ExactlyNineHundredNinetyNineEntriesCountAsCut) {
    convert(96, tickEarlyQuarters(998));
    EXPECT_FALSE(list.cut);
    EXPECT_EQ(entries().size(), 998u);
    convert(96, tickEarlyQuarters(999));
    EXPECT_TRUE(list.cut);
    EXPECT_EQ(entries().size(), 999u);
}

TEST_F(PhoneList, LastNoteTimeIsTheStandardListsWhenThePhoneLeavesTheLastNoteOut) {
    convert(96, {{0, 96, 60}, {96, 5, 62}});
    EXPECT_EQ(entries(), std::vector<std::string>{"C2 (1/4)"});
    EXPECT_EQ(list.lastNoteTime, 96);
}

TEST_F(PhoneList, TrackWithoutNotesListsNothingAndHasNoLastNote) {
    convert(96, {});
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(list.lastNoteTime, std::nullopt);
}

// The standard list writes the gaps that the phone list holds through.
TEST_F(PhoneList, TheStandardListKeepsTheGapsThePhoneListHolds) {
    convert(96, {{0, 95, 60}, {96, 96, 62}}, ListLengths::standard);
    EXPECT_EQ(entries(), (std::vector<std::string>{"C2 (1/4)", "p (1/384)", "D2 (1/4)"}));
    convert(96, {{0, 95, 60}, {96, 96, 62}});
    EXPECT_EQ(entries(), (std::vector<std::string>{"C2 (1/4)", "D2 (1/4)"}));
}

// On tracks of random notes (chords, overlaps, gaps, odd lengths and divisions), the phone list
// holds only the composer's lengths, its notes are the one-voice line's notes, each written at
// its own start on the grid (no drift, no leading pause), and LastNoteTime is the standard
// list's.
TEST_F(PhoneList, RandomTracksWriteTheLineOnTheGrid) {
    std::mt19937 random(20240611);
    const auto below = [&random](std::uint32_t bound) {
        return static_cast<std::int64_t>(random() % bound);
    };
    const std::map<std::string, std::int64_t> phoneUnits{
        {"(1/1)", 32}, {"(3/4)", 24}, {"(1/2)", 16}, {"(1/4)", 8},
        {"(1/8)", 4},  {"(1/16)", 2}, {"(1/32)", 1}};
    for (int round = 0; round < 300; ++round) {
        const std::int32_t ticksPerQuarter =
            std::vector<std::int32_t>{1, 3, 24, 96, 120, 480, 32767}[below(7)];
        std::vector<Note> notes;
        std::int64_t time = 0;
        for (int i = below(40); i > 0; --i) {
            time += below(3) == 0 ? 0 : below(static_cast<std::uint32_t>(ticksPerQuarter) * 3);
            notes.push_back({time, 1 + below(static_cast<std::uint32_t>(ticksPerQuarter) * 5),
                             static_cast<int>(24 + below(60))});
        }
        SCOPED_TRACE("round " + std::to_string(round));

        convert(ticksPerQuarter, notes, ListLengths::standard);
        const std::optional<std::int32_t> standardLastNoteTime = list.lastNoteTime;
        const std::vector<LineNote> line = oneVoiceLine(*track, SongTiming(ticksPerQuarter));
        int lowest = 127;
        for (const LineNote& note : line) {
            lowest = std::min(lowest, note.key);
        }
        const int raise = lowest < 36 ? (36 - lowest + 11) / 12 * 12 : 0;

        convert(ticksPerQuarter, notes);
        EXPECT_EQ(list.lastNoteTime, line.empty() ? std::nullopt : standardLastNoteTime);
        std::int64_t position = line.empty() ? 0 : line.front().start;
        std::size_t next = 0;
        for (std::size_t index = 0; index < list.entries.size(); ++index) {
            const ListEntry& entry = list.entries[index];
            const auto length = phoneUnits.find(lengthText(entry));
            ASSERT_NE(length, phoneUnits.end()) << lengthText(entry);
            if (entry.key) {
                ASSERT_LT(next, line.size()) << "entry " << index;
                EXPECT_EQ(toneText(entry), NoteName(line[next].key + raise)) << "entry " << index;
                ASSERT_EQ(position, line[next].start) << "entry " << index;
                ++next;
            }
            position += length->second;
        }
        EXPECT_EQ(next, line.size());
    }
}

} // namespace
} // namespace ringscribe
