// The string grid's window control over its cell store.
#pragma once

#include "platform/vcl/StringGrid.h"

#include <QTableView>
#include <string>
#include <vector>

namespace vcl {

// The string grid as a window control: shows the cells of its TStringGrid, with row 0 as a
// fixed header row and column 0 as a fixed column drawn like the header, which stay in place
// while the other cells scroll. The user can move the current cell and select a range of cells
// (with Shift or Ctrl, as in any list), but cannot edit a cell. A vertical scroll bar only. It
// repaints whenever the cells change; when rows are cut away, the top row and the current cell stay
// among those left.
class TStringGridView : public QTableView {
public:
    explicit TStringGridView(QWidget* parent = nullptr);
    ~TStringGridView() override;

    // The cell store shown; write the cells and the grid's size here.
    TStringGrid& Cells() noexcept { return cells_; }
    const TStringGrid& Cells() const noexcept { return cells_; }

    // Height in pixels of every row, the header row included.
    int DefaultRowHeight() const noexcept { return rowHeight_; }
    void setDefaultRowHeight(int height);
    // Width in pixels of a column; throws EListError for a negative column.
    int ColWidth(int col) const;
    void setColWidth(int col, int width);

    // The row of the current cell, counted as the cells are, the header being row 0 (-1 without
    // one); setting it moves the current cell there in its column (the first column after the
    // fixed one when it stood in the fixed one), selects that cell and scrolls it into view. The
    // header row and a row outside the grid are ignored.
    int Row() const;
    void setRow(int row);

    // The rows, counted as the cells are, that hold a selected cell, in ascending order.
    std::vector<int> SelectedRows() const;

    // The tooltip of the whole grid.
    const std::string& Hint() const noexcept { return hint_; }
    void setHint(std::string hint);

private:
    class Model;
    class CornerPainter;

    void cellsChanged();
    void applySizes();

    TStringGrid cells_;
    Model* model_;                 // a child of the view
    CornerPainter* cornerPainter_; // a child of the view
    int rowHeight_ = 24;
    std::vector<int> colWidths_;
    std::string hint_;
};

} // namespace vcl
