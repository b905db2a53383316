// Tests of the grid's cell store.
#include "platform/vcl/Exceptions.h"
#include "platform/vcl/StringGrid.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(changes, 2);
}

} // namespace
