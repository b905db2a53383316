// The note list's grid: three columns, a header row, entry k in row k, and at least 16 rows.
#pragma once

#include "notelist/NoteList.h"
#include "platform/vcl/StringGrid.h"

#include <string>
#include <vector>

namespace ringscribe {

// An empty grid has 16 rows: the header and 15 blank entry rows.
constexpr int noteGridRows = 16;

// Sets up an empty note grid as the main window does once: three columns, 16 rows, the header
// ("Nr.", "Tone", "Length").
void prepareNoteGrid(vcl::TStringGrid& grid);

// The texts of one row below the header.
struct NoteListRow {
    std::string number;
    std::string tone;
    std::string length;
};

// The rows below the header that the grid shows for `list`, which the text export and the
// printed listing write too: one per entry and, for fewer than 15 entries, blank rows up to
// the 15th.
std::vector<NoteListRow> noteListRows(const NoteList& list);

// The Length column's title, which tells which list is on view: "Length" over the standard
// list, "Phone" over the phone list (a longer title would not fit the column's 50 pixels).
void writeLengthTitle(vcl::TStringGrid& grid, ListLengths lengths);

// Empties the note list: 16 rows, and rows 1 to 16 blank (row 16 lies one past the last row).
void ClearGrid(vcl::TStringGrid& grid);

// Writes the rows of `list` into a cleared grid, as one change of the grid: a row for each
// entry, the grid growing past 16 rows to hold them.
void writeNoteRows(vcl::TStringGrid& grid, const NoteList& list);

} // namespace ringscribe
