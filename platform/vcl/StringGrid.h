// The cells of a string grid, without any widget, and the check of a cell's column and row.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vcl {

// The cells of a string grid, without any widget: a view shows them (see StringGridView).
// A cell may be written at any row, also at or beyond RowCount; it keeps its text and shows
// it once RowCount has grown to include its row. A cell never written reads as "".
class TStringGrid {
public:
    int ColCount() const noexcept { return colCount_; }
    void setColCount(int count);
    int RowCount() const noexcept { return rowCount_; }
    void setRowCount(int count);

    // Throws EListError for a negative column or row.
    const std::string& cell(int col, int row) const;
    void setCell(int col, int row, std::string text);

    // Called after every change of a cell or of the grid's size; the view repaints from it.
    // Runs on the thread that changed the grid.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // Runs `changes` and signals once after them, not after each cell: a list of a thousand
    // rows redraws once. The signal comes even when `changes` throws, for what it wrote.
    void update(const std::function<void()>& changes);
    // The fewest rows the grid had since its last signal: below RowCount when an update cut
    // rows away and then added others, which a view shows as a cut first.
    int shortestRowCount() const noexcept { return shortestRowCount_; }

private:
    void changed();

    int colCount_ = 5;
    int rowCount_ = 5;
    int shortestRowCount_ = rowCount_;
    bool updating_ = false;
    bool changedWhileUpdating_ = false;
    // Indexed [row][col]; rows grow as cells are written, independently of rowCount_.
    std::vector<std::vector<std::string>> rows_;
    std::function<void()> onChange_;
};

// A column or row number of a grid as a position in its storage; throws EListError for a
// negative one, as the grid and its view do for every column and row they are given.
std::size_t gridIndex(int colOrRow);

} // namespace vcl
