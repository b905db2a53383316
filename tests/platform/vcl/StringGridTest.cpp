// Tests of the grid's cell store.
#include "platform/vcl/StringGrid.h"

#include "platform/vcl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Checks the cell store alone, with no view attached: what reads and writes do inside and outside
// the row count, and when the change handler is called. Single changes are announced at once,
// while update() gathers those made in its callback into one announcement at its end.
TEST(StringGridTest, CellsBeyondRowCountKeepTheirTextUntilShown) {
    vcl::TStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(16);
    grid.setCell(2, 16, "(1/4)");
    EXPECT_EQ(grid.RowCount(), 16);
    grid.setRowCount(17);
    EXPECT_EQ(grid.cell(2, 16), "(1/4)");
}

TEST(StringGridTest, UnwrittenCellsReadEmpty) {
    vcl::TStringGrid grid;
    grid.setCell(0, 3, "x");
    EXPECT_EQ(grid.cell(1, 3), "");
    // Reading far past the rows gives an empty text and does not throw; only negative indexes do.
    EXPECT_EQ(grid.cell(0, 500), "");
}

TEST(StringGridTest, NegativeIndexesAreListErrors) {
    vcl::TStringGrid grid;
    EXPECT_THROW(grid.cell(-1, 0), vcl::EListError);
    EXPECT_THROW(grid.setCell(0, -1, "x"), vcl::EListError);
    EXPECT_THROW(grid.setRowCount(-1), vcl::EListError);
}

TEST(StringGridTest, EveryChangeIsAnnounced) {
    vcl::TStringGrid grid;
    int changes = 0;
    grid.setOnChange([&] { ++changes; });
    grid.setRowCount(16);
    grid.setCell(0, 1, "001:  ");
    // One for the row count and one for the cell.
    EXPECT_EQ(changes, 2);
}

TEST(StringGridTest, AnUpdateIsAnnouncedOnceAfterItsChanges) {
    vcl::TStringGrid grid;
    int changes = 0;
    std::string seen;
    grid.setOnChange([&] {
        ++changes;
        seen = grid.cell(0, 2);
    });
    grid.update([&] {
        grid.setRowCount(3);
        grid.setCell(0, 1, "a");
        // The nested update joins the outer one: three changes in all, yet the handler runs once
        // and already sees "b".
        grid.update([&] { grid.setCell(0, 2, "b"); });
    });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(seen, "b");
    grid.update([] {});
    EXPECT_EQ(changes, 1) << "an update that changed nothing says nothing";
}

// A list replaced by a longer one is cut back first: a view can show the cut.
TEST(StringGridTest, AnUpdateTellsTheFewestRowsItLeft) {
    vcl::TStringGrid grid;
    grid.setRowCount(300);
    int shortest = -1;
    grid.setOnChange([&] { shortest = grid.shortestRowCount(); });
    grid.update([&] {
        grid.setRowCount(16);
        grid.setRowCount(201);
    });
    // The count went from 300 to 16 to 201, so the handler is told the lowest point, not the final
    // count.
    EXPECT_EQ(shortest, 16);
    EXPECT_EQ(grid.shortestRowCount(), 201) << "after the signal only the rows there count";
    grid.setRowCount(250);
    // For a single change outside update() the fewest rows are the new count, not the 201 before
    // it.
    EXPECT_EQ(shortest, 250);
}

TEST(StringGridTest, AnUpdateCutShortStillAnnouncesWhatItChanged) {
    vcl::TStringGrid grid;
    int changes = 0;
    grid.setOnChange([&] { ++changes; });
    EXPECT_THROW(grid.update([&] {
        grid.setCell(0, 1, "a");
        // Throws after "a" is already stored, so there is one change to announce although the
        // exception leaves update().
        grid.setCell(0, -1, "b");
    }),
                 vcl::EListError);
    EXPECT_EQ(changes, 1);
    grid.setCell(0, 2, "c");
    EXPECT_EQ(changes, 2) << "after the update, every change is announced again";
}

} // namespace
