// The grid's cell store: cells kept by row and column, growing as they are written.
#include "platform/vcl/StringGrid.h"

#include "platform/vcl/Exceptions.h"

#include <algorithm>

namespace vcl {

namespace {
// Returned by reference for a cell never written, so it has to outlive every call.
const std::string emptyCell;
}

void TStringGrid::setColCount(int count) {
    if (count < 0) {
        throw EListError(count);
    }
    colCount_ = count;
    changed();
}

void TStringGrid::setRowCount(int count) {
    if (count < 0) {
        throw EListError(count);
    }
    // Stored rows are left alone: cells beyond the new count keep their text and show again if the
    // count grows back.
    rowCount_ = count;
    // During an update the lowest count is kept: going from 10 rows to 1 and then 8 leaves 1 here.
    shortestRowCount_ = updating_ ? std::min(shortestRowCount_, count) : count;
    changed();
}

std::size_t gridIndex(int colOrRow) {
    if (colOrRow < 0) {
        throw EListError(colOrRow);
    }
    return static_cast<std::size_t>(colOrRow);
}

const std::string& TStringGrid::cell(int col, int row) const {
    const std::size_t c = gridIndex(col);
    const std::size_t r = gridIndex(row);
    if (r >= rows_.size() || c >= rows_[r].size()) {
        return emptyCell;
    }
    return rows_[r][c];
}

void TStringGrid::setCell(int col, int row, std::string text) {
    const std::size_t c = gridIndex(col);
    const std::size_t r = gridIndex(row);
    if (r >= rows_.size()) {
        rows_.resize(r + 1);
    }
    if (c >= rows_[r].size()) {
        // Only this row widens, so rows differ in length and cell() checks the row before the
        // column.
        rows_[r].resize(c + 1);
    }
    rows_[r][c] = std::move(text);
    changed();
}

void TStringGrid::update(const std::function<void()>& changes) {
    // A nested update joins the outer one, which signals for both.
    if (updating_) {
        changes();
        return;
    }
    updating_ = true;
    changedWhileUpdating_ = false;
    shortestRowCount_ = rowCount_;
    const auto finish = [this] {
        // Cleared first, or changed() would only set the flag again and not signal.
        updating_ = false;
        if (changedWhileUpdating_) {
            changed();
        }
        // Reset after the signal, so that the handler can still read the update's lowest count.
        shortestRowCount_ = rowCount_;
    };
    try {
        changes();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TStringGrid::changed() {
    if (updating_) {
        changedWhileUpdating_ = true;
        return;
    }
    if (onChange_) {
        onChange_();
    }
}

} // namespace vcl
