// The note list's grid: its header and Length title, a row for each entry, and how a list
// replaces the one before.
#include "notelist/NoteGrid.h"

#include "tests/notelist/NoteListOf.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ringscribe {
namespace {

using Row = std::vector<std::string>;

// Each test gets a new fixture, and so a grid prepared afresh; tests that check replacement must
// therefore show both lists themselves.
class NoteGridTest : public testing::Test {
protected:
    NoteGridTest() { prepareNoteGrid(grid); }

    // What the window does with a new list: the grid cleared, then the list's rows.
    void show(const NoteList& list) {
        // The clear has to come first: run after the write, it would wipe the new rows.
        grid.update([this, &list] {
            ClearGrid(grid);
            writeNoteRows(grid, list);
        });
    }

    // The grid takes the column before the row, so the row index is the second argument; index 0
    // is the header.
    Row row(int index) const {
        return {grid.cell(0, index), grid.cell(1, index), grid.cell(2, index)};
    }

    vcl::TStringGrid grid;
};

TEST_F(NoteGridTest, StartsWithTheHeaderAndFifteenBlankRows) {
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 16);
    EXPECT_EQ(row(0), (Row{"Nr.", "Tone", "Length"}));
    for (int r = 1; r < 16; ++r) {
        EXPECT_EQ(row(r), (Row{"", "", ""})) << "row " << r;
    }
}

// The phone title is written first and then the standard one, so the second check also proves that
// the title can change back.
TEST_F(NoteGridTest, TheLengthTitleNamesTheListOnView) {
    writeLengthTitle(grid, ListLengths::phone);
    EXPECT_EQ(row(0), (Row{"Nr.", "Tone", "Phone"}));
    writeLengthTitle(grid, ListLengths::standard);
    EXPECT_EQ(row(0), (Row{"Nr.", "Tone", "Length"}));
}

// Octaves count from key 60 as C2, so 61 reads C#2 and 48 reads C1; an entry without a key reads
// p.
TEST_F(NoteGridTest, EachEntryHasItsRowNumberedFromOne) {
    show(test::noteList(3, {{61, 16}, {std::nullopt, 8}, {48, 1920}}));
    EXPECT_EQ(row(1), (Row{"001:  ", "C#2", "(1/16)"}));
    EXPECT_EQ(row(2), (Row{"002:  ", "p", "(1/8)"}));
    EXPECT_EQ(row(3), (Row{"003:  ", "C1", "(1/1920)"}));
    EXPECT_EQ(row(4), (Row{"", "", ""}));
}

struct RowCountCase : test::NamedCase {
    int entries;
};

class RowCountTest : public NoteGridTest, public testing::WithParamInterface<RowCountCase> {};

TEST_P(RowCountTest, GridHoldsExactlyTheListAndTheRowsAnExportWrites) {
    const int entries = GetParam().entries;
    const NoteList list = test::noteList(entries);
    show(list);
    // One row goes to the header and at least 15 to entries: 15 entries still give 16 rows, 16
    // give 17.
    EXPECT_EQ(grid.RowCount(), std::max(16, entries + 1));
    // With no entries, row 0 would be the header, which has no entry number.
    if (entries > 0) {
        EXPECT_EQ(row(entries)[0], entryNumberText(entries));
    }
    for (int r = entries + 1; r < grid.RowCount(); ++r) {
        EXPECT_EQ(row(r), (Row{"", "", ""})) << "row " << r;
    }
    const std::vector<NoteListRow> rows = noteListRows(list);
    // The exported rows leave out the header but include the blank padding, so an empty list still
    // gives 15; grid row r matches rows[r - 1].
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(grid.RowCount() - 1));
    for (int r = 1; r < grid.RowCount(); ++r) {
        const NoteListRow& listed = rows[static_cast<std::size_t>(r - 1)];
        EXPECT_EQ((Row{listed.number, listed.tone, listed.length}), row(r)) << "row " << r;
    }
}

// The sizes lie on both sides of the step from 15 to 16 entries, where the grid starts to grow.
INSTANTIATE_TEST_SUITE_P(Entries, RowCountTest,
                         testing::Values(RowCountCase{"None", 0}, RowCountCase{"One", 1},
                                         RowCountCase{"Fourteen", 14},
                                         RowCountCase{"FifteenFillTheEmptyGrid", 15},
                                         RowCountCase{"SixteenGrowIt", 16},
                                         RowCountCase{"Forty", 40}, RowCountCase{"TheLimit", 999}),
                         test::CaseName());

TEST_F(NoteGridTest, AShorterListReplacesALongerOneWhole) {
    show(test::noteList(30));
    show(test::noteList(1, {{62, 8}}));
    EXPECT_EQ(grid.RowCount(), 16);
    EXPECT_EQ(row(1), (Row{"001:  ", "D2", "(1/8)"}));
    // Index 16 lies one past the last row, so a cell given up by the shrink from 31 rows must read
    // empty too.
    for (int r = 2; r <= 16; ++r) {
        EXPECT_EQ(row(r), (Row{"", "", ""})) << "row " << r;
    }
    show(test::noteList(30));
    show(test::noteList(20));
    EXPECT_EQ(grid.RowCount(), 21);
    // The default entries alternate, so the even entry 20 takes the second of the pair, the pause.
    EXPECT_EQ(row(20), (Row{"020:  ", "p", "(1/8)"}));
    EXPECT_EQ(row(0), (Row{"Nr.", "Tone", "Length"}));
}

} // namespace
} // namespace ringscribe
