// The text export of the note list, with CR LF line ends.
#include "notelist/TextExport.h"

#include "notelist/NoteGrid.h"

#include <initializer_list>

namespace ringscribe {

namespace {

const char* const lineEnd = "\r\n";

std::string rightAligned(const std::string& text, std::size_t width) {
    // Tested first because the sizes are unsigned: with a text longer than `width`, the
    // subtraction below would wrap to a huge count of spaces.
    if (text.size() >= width) {
        return text;
    }
    return std::string(width - text.size(), ' ') + text;
}

} // namespace

std::string noteListRowLine(const std::string& number, const std::string& tone,
                            const std::string& length) {
    // The length begins after 6 + 4 + 1 = 11 characters, under "Length" in the column heading of
    // writeNoteListText, so the widths and that heading must change together.
    return rightAligned(number, 6) + rightAligned(tone, 4) + " " + length;
}

std::string noteListEntryLines(const NoteList& list, const std::vector<int>& entries) {
    const std::vector<NoteListRow> rows = noteListRows(list);
    std::string lines;
    for (const int entry : entries) {
        // The lower bound is tested first, so 0 or a negative number never reaches the unsigned
        // cast. Entry n is read from row n - 1, which relies on noteListRows keeping the list's
        // order.
        if (entry >= 1 && static_cast<std::size_t>(entry) <= list.entries.size()) {
            const NoteListRow& row = rows[static_cast<std::size_t>(entry) - 1];
            lines += noteListRowLine(row.number, row.tone, row.length) + lineEnd;
        }
    }
    return lines;
}

void writeNoteListText(std::ostream& out, const std::string& midiPath, const NoteList& list) {
    // The 17 dashes match the column heading's width: 11 characters before "Length" and its 6
    // letters.
    for (const std::string& line :
         {std::string("--- Ringscribe ---"), std::string(), midiPath, std::string(), std::string(),
          std::string("Nr.   Tone Length"), std::string(17, '-')}) {
        out << line << lineEnd;
    }
    for (const NoteListRow& row : noteListRows(list)) {
        out << noteListRowLine(row.number, row.tone, row.length) << lineEnd;
    }
}

void writeNoteListText(std::ostream& out, const ListedPart& listed) {
    writeNoteListText(out, listed.song().path(), listed.list());
}

} // namespace ringscribe
