// The note list's grid: its header, its rows and how a list fills it.
#include "notelist/NoteGrid.h"

#include <algorithm>

namespace ringscribe {

namespace {

constexpr int columnCount = 3;

// The grid's row count for a list of `entries`: 16, or one more than the entries from 16 on.
int rowCountFor(std::size_t entries) {
    // The one extra row is the header: 15 entries still fit in 16 rows, 16 entries need 17.
    return std::max(noteGridRows, static_cast<int>(entries) + 1);
}

} // namespace

void prepareNoteGrid(vcl::TStringGrid& grid) {
    grid.update([&grid] {
        grid.setColCount(columnCount);
        grid.setRowCount(noteGridRows);
        grid.setCell(0, 0, "Nr.");
        grid.setCell(1, 0, "Tone");
        writeLengthTitle(grid, ListLengths::standard);
    });
}

void writeLengthTitle(vcl::TStringGrid& grid, ListLengths lengths) {
    grid.setCell(2, 0, lengths == ListLengths::phone ? "Phone" : "Length");
}

std::vector<NoteListRow> noteListRows(const NoteList& list) {
    // The header's row is taken off again, so 3 entries give 15 rows and 20 give 20. Rows past the
    // last entry keep their empty strings.
    std::vector<NoteListRow> rows(static_cast<std::size_t>(rowCountFor(list.entries.size()) - 1));
    for (std::size_t index = 0; index < list.entries.size(); ++index) {
        const ListEntry& entry = list.entries[index];
        rows[index] = {entryNumberText(static_cast<int>(index) + 1), toneText(entry),
                       lengthText(entry)};
    }
    return rows;
}

void ClearGrid(vcl::TStringGrid& grid) {
    grid.update([&grid] {
        // The row count goes back to 16 first, so the blanking below does the same work however
        // long the previous list was.
        grid.setRowCount(noteGridRows);
        for (int row = 1; row <= noteGridRows; ++row) {
            for (int col = 0; col < columnCount; ++col) {
                grid.setCell(col, row, "");
            }
        }
    });
}

void writeNoteRows(vcl::TStringGrid& grid, const NoteList& list) {
    grid.update([&grid, &list] {
        // The rows must exist before their cells are written. Rows below the last entry are not
        // blanked here: without ClearGrid beforehand, 3 entries written over 10 would leave the
        // old rows 4 to 10 on view.
        grid.setRowCount(rowCountFor(list.entries.size()));
        int row = 1;
        for (const ListEntry& entry : list.entries) {
            // These are the same three texts that noteListRows builds for the export and the
            // printout; a change to one belongs in the other, or the grid and the paper will
            // differ.
            grid.setCell(0, row, entryNumberText(row));
            grid.setCell(1, row, toneText(entry));
            grid.setCell(2, row, lengthText(entry));
            ++row;
        }
    });
}

} // namespace ringscribe
