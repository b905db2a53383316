// Tests of the grid's window control.
#include "platform/vcl/StringGridView.h"

#include "platform/vcl/Exceptions.h"
#include "platform/vcl/StatusBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelection>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

QString shown(const vcl::TStringGridView& view, int col, int row) {
    const auto* model = view.model();
    if (row == 0) {
        return model->headerData(col - 1, Qt::Horizontal).toString();
    }
    if (col == 0) {
        return model->headerData(row - 1, Qt::Vertical).toString();
    }
    return model->index(row - 1, col - 1).data().toString();
}

class GridView : public ::testing::Test {
protected:
    void SetUp() override {
        auto& cells = view.Cells();
        cells.setColCount(3);
        cells.setRowCount(16);
        view.setDefaultRowHeight(18);
        view.setColWidth(0, 30);
        view.setColWidth(1, 50);
        view.setColWidth(2, 50);
        cells.setCell(0, 0, "Nr.");
        cells.setCell(1, 0, "Tone");
        cells.setCell(2, 0, "Length");
        view.resize(154, 290);
    }

    vcl::TStringGridView view;
};

TEST_F(GridView, FixedRowAndColumnAreTheHeaders) {
    EXPECT_EQ(view.model()->rowCount(), 15);
    EXPECT_EQ(view.model()->columnCount(), 2);
    EXPECT_EQ(shown(view, 1, 0), "Tone");
    EXPECT_EQ(shown(view, 2, 0), "Length");
    view.Cells().setCell(0, 1, "001:  ");
    view.Cells().setCell(1, 1, "C#2");
    EXPECT_EQ(shown(view, 0, 1), "001:  ");
    EXPECT_EQ(shown(view, 1, 1), "C#2");
}

TEST_F(GridView, TheCornerCellIsDrawnWithItsText) {
    view.show();
    auto* corner = view.findChild<QAbstractButton*>();
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->size(), QSize(30, 18));
    const QImage withText = corner->grab().toImage();
    view.Cells().setCell(0, 0, "");
    const QImage blank = corner->grab().toImage();
    EXPECT_NE(withText, blank);
}

TEST_F(GridView, ACellWrittenBeyondTheLastRowShowsOnceTheGridGrows) {
    view.Cells().setCell(1, 16, "G7");
    EXPECT_EQ(view.model()->rowCount(), 15);
    view.Cells().setRowCount(17);
    EXPECT_EQ(view.model()->rowCount(), 16);
    EXPECT_EQ(shown(view, 1, 16), "G7");
    view.Cells().setRowCount(16);
    EXPECT_EQ(view.model()->rowCount(), 15);
}

TEST_F(GridView, SizesAreThoseSet) {
    EXPECT_EQ(view.verticalHeader()->width(), 30);
    EXPECT_EQ(view.columnWidth(0), 50);
    EXPECT_EQ(view.columnWidth(1), 50);
    EXPECT_EQ(view.rowHeight(0), 18);
    EXPECT_EQ(view.horizontalHeader()->height(), 18);
    EXPECT_EQ(view.ColWidth(2), 50);
    EXPECT_THROW(view.setColWidth(-1, 5), vcl::EListError);
}

// A range of cells can be selected, for a copy of its rows; setting the row leaves that one
// row selected, as playback does when it follows the list.
TEST_F(GridView, CellsCanBeVisitedAndSelectedAsARangeButNotEdited) {
    view.Cells().setCell(1, 1, "C2");
    const QModelIndex cell = view.model()->index(0, 0);
    EXPECT_FALSE(view.model()->flags(cell).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(view.model()->flags(cell).testFlag(Qt::ItemIsSelectable));
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(view.model()->setData(cell, "D2"));
    EXPECT_EQ(view.currentIndex(), cell);

    view.selectionModel()->clearSelection();
    view.selectionModel()->select(
        QItemSelection(view.model()->index(1, 0), view.model()->index(3, 1)),
        QItemSelectionModel::Select);
    view.selectionModel()->select(view.model()->index(6, 1), QItemSelectionModel::Select);
    EXPECT_EQ(view.SelectedRows(), (std::vector<int>{2, 3, 4, 7}));

    view.setRow(5);
    EXPECT_EQ(view.SelectedRows(), std::vector<int>{5});
}

// Rows are counted as the cell store counts them, the header being row 0: the row set is the
// one whose cells and number the user sees highlighted, and Row reads it back. Neither the
// header nor a row past the last can be made current.
TEST_F(GridView, TheCurrentRowIsTheCellStoresRow) {
    auto& cells = view.Cells();
    for (int row = 1; row < 16; ++row) {
        cells.setCell(0, row, std::to_string(row));
    }
    for (const int row : {1, 2, 15}) {
        view.setRow(row);
        EXPECT_EQ(view.Row(), row);
        EXPECT_EQ(shown(view, 0, view.currentIndex().row() + 1).toStdString(), std::to_string(row));
    }
    view.setRow(3);
    for (const int ignored : {0, -1, 16}) {
        view.setRow(ignored);
        EXPECT_EQ(view.Row(), 3) << ignored;
    }
}

TEST_F(GridView, OnlyAVerticalScrollBar) {
    view.Cells().setRowCount(100);
    view.show();
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(view.verticalScrollBar()->isVisible());
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
}

// A list replaced by another is first cut back to its empty rows, then grows again: the new
// list shows from its first row, not at the place the old one was scrolled to.
TEST_F(GridView, RowsCutAwayTakeTheScrollPositionWithThem) {
    auto& cells = view.Cells();
    cells.setRowCount(300);
    view.show();
    QApplication::processEvents();
    view.scrollToBottom();
    view.setCurrentIndex(view.model()->index(298, 0));
    ASSERT_GT(view.verticalScrollBar()->value(), 250);

    cells.setRowCount(16);
    for (int row = 16; row < 300; ++row) {
        cells.setRowCount(row + 1);
        cells.setCell(1, row, "C2");
    }
    QApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    EXPECT_EQ(view.rowAt(0), 0) << "the first row is at the top";
    EXPECT_LT(view.currentIndex().row(), 15) << "the current cell is among the rows kept";

    // A grid that only grows keeps its place.
    view.scrollToBottom();
    const int bottom = view.verticalScrollBar()->value();
    cells.setRowCount(400);
    QApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->value(), bottom);
}

TEST_F(GridView, TheHintIsTheTooltipOfEveryPart) {
    view.setHint("The notes to program into your SIEMENS");
    const QString hint = "The notes to program into your SIEMENS";
    EXPECT_EQ(view.toolTip(), hint);
    EXPECT_EQ(view.model()->index(3, 1).data(Qt::ToolTipRole).toString(), hint);
    EXPECT_EQ(view.horizontalHeader()->toolTip(), hint);
    EXPECT_EQ(view.verticalHeader()->toolTip(), hint);
}

TEST(StatusBar, ShowsItsSimpleTextAsWritten) {
    vcl::TStatusBar bar;
    EXPECT_EQ(bar.SimpleText(), "");
    EXPECT_EQ(bar.shownText(), "");
    bar.setSimpleText("<i>tune</i>.mid");
    EXPECT_EQ(bar.shownText(), "<i>tune</i>.mid");
    EXPECT_FALSE(bar.isSizeGripEnabled());
}

TEST(StatusBar, ShortensATextTooWideWithTheWholeTextAsTooltip) {
    vcl::TStatusBar bar;
    bar.resize(160, 30);
    bar.show();
    const std::string whole =
        "a-song-with-a-long-name.mid - track 11, channel 7, bars 17-32 - 120 bpm";
    bar.setSimpleText(whole);
    // Its start and its end, the tempo in sight, the cut marked between them.
    const QString shown = bar.shownText();
    const qsizetype cut = shown.indexOf(QChar(0x2026));
    ASSERT_GT(cut, 0) << shown.toStdString();
    EXPECT_TRUE(QString::fromStdString(whole).startsWith(shown.left(cut)));
    EXPECT_TRUE(shown.endsWith(" bpm"));
    EXPECT_TRUE(QString::fromStdString(whole).endsWith(shown.mid(cut + 1)));
    EXPECT_LT(shown.size(), static_cast<qsizetype>(whole.size()));
    EXPECT_EQ(bar.shownToolTip().toStdString(), whole);
    EXPECT_EQ(bar.SimpleText(), whole);

    // Wide enough again: the whole text, no tooltip.
    bar.resize(2000, 30);
    EXPECT_EQ(bar.shownText().toStdString(), whole);
    EXPECT_EQ(bar.shownToolTip(), "");
    bar.resize(160, 30);
    bar.setSimpleText("tune.mid");
    EXPECT_EQ(bar.shownText(), "tune.mid");
    EXPECT_EQ(bar.shownToolTip(), "");
}

} // namespace
