// Tests of the standard rule: each note and gap of a track as a fraction of a whole note.
#include "notelist/StandardLengths.h"

#include "midi/SmfReader.h"
#include "notelist/NoteGrid.h"
#include "notelist/NoteName.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/notelist/ConvertedGrid.h"
#include "tests/support/NamedCase.h"
#include "tests/support/RecordingSink.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

namespace ringscribe {
namespace {

using test::SmfBuilder;
using test::TrackBody;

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
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    TrackBody body;
    std::int32_t now = 0;
    for (const auto& [time, on, key] : events) {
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
        notes.push_back({i * 96, 96, 60 + i % 12});
    }
    return notes;
}

using Row = std::vector<std::string>;

class ConversionTest : public testing::Test {
protected:
    ConversionTest() { prepareNoteGrid(grid); }

    void convert(const SmfBuilder& file, std::int32_t track = 0) {
        decodeSmfBytes(file.bytes(), midiFile);
        test::convertIntoGrid(*midiFile.tracks.at(static_cast<std::size_t>(track)),
                              midiFile.ticksPerQuarter, grid, lastNoteTime, sink);
    }

    Row row(int index) const {
        return {grid.cell(0, index), grid.cell(1, index), grid.cell(2, index)};
    }

    std::vector<Row> rows(int first, int last) const {
        std::vector<Row> out;
        for (int r = first; r <= last; ++r) {
            out.push_back(row(r));
        }
        return out;
    }

    SmfContents midiFile;
    vcl::TStringGrid grid;
    std::int32_t lastNoteTime = 0;
    test::RecordingSink sink;
};

TEST_F(ConversionTest, PrepareNoteGridWritesTheHeader) {
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 16);
    EXPECT_EQ(row(0), (Row{"Nr.", "Tone", "Length"}));
}

TEST_F(ConversionTest, FirstNoteAfterTickZeroIsPrecededByAPause) {
    convert(oneTrackFile(480, {{480, 480, 61}}));
    EXPECT_EQ(rows(1, 3), (std::vector<Row>{
                              {"001:  ", "p", "(1/4)"}, {"002:  ", "C#2", "(1/4)"}, {"", "", ""}}));
    EXPECT_EQ(lastNoteTime, 480);
    EXPECT_EQ(grid.RowCount(), 16);
    EXPECT_EQ(row(0), (Row{"Nr.", "Tone", "Length"}));
    EXPECT_TRUE(sink.information.empty());
}

TEST_F(ConversionTest, NotesAndTheGapsBetweenThem) {
    convert(oneTrackFile(96, {{0, 96, 60}, {96, 48, 62}, {192, 95, 0}, {288, 97, 127}}));
    EXPECT_EQ(rows(1, 7), (std::vector<Row>{{"001:  ", "C2", "(1/4)"},
                                            {"002:  ", "D2", "(1/8)"},
                                            {"003:  ", "p", "(1/8)"},
                                            {"004:  ", "C-3", "(1/4)"},
                                            {"005:  ", "p", "(1/384)"},
                                            {"006:  ", "G7", "(1/3)"},
                                            {"", "", ""}}));
    EXPECT_EQ(lastNoteTime, 288);
}

TEST_F(ConversionTest, ChordsAndOverlapsGetNoPauseAndSetThePreviousEnd) {
    // The chord's second note ends first; the gap after it is measured from its end.
    convert(oneTrackFile(96, {{0, 96, 60}, {0, 48, 64}, {96, 96, 67}, {144, 96, 72}}));
    EXPECT_EQ(rows(1, 6), (std::vector<Row>{{"001:  ", "C2", "(1/4)"},
                                            {"002:  ", "E2", "(1/8)"},
                                            {"003:  ", "p", "(1/8)"},
                                            {"004:  ", "G2", "(1/4)"},
                                            {"005:  ", "C3", "(1/4)"},
                                            {"", "", ""}}));
    EXPECT_EQ(lastNoteTime, 144);
}

TEST_F(ConversionTest, NotesWithoutALengthAreNotListed) {
    TrackBody body;
    body.noteOn(10, 0, 70) // never closed
        .noteOn(10, 0, 71) // closed at the same tick
        .noteOff(0, 0, 71)
        .noteOff(0, 1, 70) // another channel: closes nothing
        .noteOn(76, 0, 60)
        .noteOff(96, 0, 60)
        .text(0, 3, "name");
    convert(SmfBuilder().header(0, 1, 96).track(body));
    EXPECT_EQ(rows(1, 3), (std::vector<Row>{
                              {"001:  ", "p", "(1/4)"}, {"002:  ", "C2", "(1/4)"}, {"", "", ""}}));
    EXPECT_EQ(lastNoteTime, 96);
}

TEST_F(ConversionTest, RestLongerThanAWholeNoteReadsOneOverZero) {
    convert(oneTrackFile(96, {{0, 96, 60}, {96 + 385, 96, 60}}));
    EXPECT_EQ(row(2), (Row{"002:  ", "p", "(1/0)"}));
}

TEST_F(ConversionTest, DivisionZeroGivesOneOverZeroEverywhere) {
    convert(oneTrackFile(0, {{5, 3, 60}}));
    EXPECT_EQ(rows(1, 2), (std::vector<Row>{{"001:  ", "p", "(1/0)"}, {"002:  ", "C2", "(1/0)"}}));
}

TEST_F(ConversionTest, ConvertsTheTrackAskedFor) {
    convert(SmfBuilder()
                .header(1, 2, 96)
                .track(TrackBody().noteOn(0, 0, 50).noteOff(96, 0, 50))
                .track(TrackBody().noteOn(0, 0, 62).noteOff(48, 0, 62)),
            1);
    EXPECT_EQ(rows(1, 2), (std::vector<Row>{{"001:  ", "D2", "(1/8)"}, {"", "", ""}}));
}

class RowCountTest : public ConversionTest, public testing::WithParamInterface<int> {};

TEST_P(RowCountTest, GridHoldsExactlyTheList) {
    const int entries = GetParam();
    convert(oneTrackFile(96, melody(entries)));
    EXPECT_EQ(grid.RowCount(), std::max(16, entries + 1));
    EXPECT_EQ(row(entries)[0], (entries < 10 ? "00" : "0") + std::to_string(entries) + ":  ");
    for (int r = entries + 1; r < grid.RowCount(); ++r) {
        EXPECT_EQ(row(r), (Row{"", "", ""})) << "row " << r;
    }
    EXPECT_EQ(lastNoteTime, (entries - 1) * 96);
}

INSTANTIATE_TEST_SUITE_P(Entries, RowCountTest, testing::Values(1, 14, 15, 16, 17, 40),
                         [](const testing::TestParamInfo<int>& info) {
                             return "N" + std::to_string(info.param);
                         });

TEST_F(ConversionTest, ShorterListReplacesALongerOne) {
    convert(oneTrackFile(96, melody(30)));
    convert(oneTrackFile(96, {{0, 48, 62}}));
    EXPECT_EQ(grid.RowCount(), 16);
    EXPECT_EQ(rows(1, 2), (std::vector<Row>{{"001:  ", "D2", "(1/8)"}, {"", "", ""}}));
    EXPECT_EQ(row(15), (Row{"", "", ""}));

    convert(oneTrackFile(96, melody(30)));
    convert(oneTrackFile(96, melody(20)));
    EXPECT_EQ(grid.RowCount(), 21);
    EXPECT_EQ(row(20), (Row{"020:  ", "G2", "(1/4)"}));
}

TEST_F(ConversionTest, TrackWithoutNotesEmptiesTheListAndKeepsLastNoteTime) {
    convert(oneTrackFile(96, melody(20)));
    ASSERT_EQ(lastNoteTime, 19 * 96);
    convert(
        SmfBuilder().header(0, 1, 96).track(TrackBody().text(0, 3, "silence").noteOn(5, 0, 60)));
    EXPECT_EQ(grid.RowCount(), 16);
    for (int r = 1; r <= 16; ++r) {
        EXPECT_EQ(row(r), (Row{"", "", ""})) << "row " << r;
    }
    EXPECT_EQ(lastNoteTime, 19 * 96);
    EXPECT_TRUE(sink.information.empty());
}

TEST_F(ConversionTest, LimitReachedWithANote) {
    convert(oneTrackFile(96, melody(1005)));
    EXPECT_EQ(sink.information,
              std::vector<std::string>{"Size of MIDI file exceeds limit of 999 notes"});
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(grid.RowCount(), 1000);
    EXPECT_EQ(row(999), (Row{"999:  ", NoteName(60 + 998 % 12), "(1/4)"}));
    EXPECT_EQ(row(1000), (Row{"", "", ""}));
    EXPECT_EQ(lastNoteTime, 998 * 96);
}

TEST_F(ConversionTest, ExactlyNineHundredNinetyNineEntriesAlsoShowTheMessage) {
    convert(oneTrackFile(96, melody(999)));
    EXPECT_EQ(sink.information.size(), 1u);
    EXPECT_EQ(grid.RowCount(), 1000);
}

TEST_F(ConversionTest, LimitReachedWithAPauseDropsTheNoteAfterIt) {
    // Pause, note, pause, note, ...: entry 999 is a pause.
    std::vector<Note> notes;
    for (int i = 0; i < 600; ++i) {
        notes.push_back({i * 192 + 96, 96, 64});
    }
    convert(oneTrackFile(96, notes));
    EXPECT_EQ(sink.information.size(), 1u);
    EXPECT_EQ(grid.RowCount(), 1000);
    EXPECT_EQ(row(998), (Row{"998:  ", "E2", "(1/4)"}));
    EXPECT_EQ(row(999), (Row{"999:  ", "p", "(1/4)"}));
    EXPECT_EQ(row(1000), (Row{"", "", ""}));
    EXPECT_EQ(lastNoteTime, 498 * 192 + 96);
}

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
