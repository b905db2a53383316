#pragma once

#include "platform/vcl/Printer.h"
#include "platform/vcl/StringGrid.h"

#include <string>

namespace ringscribe {

// Character cell height of the listing's font, in device units; made for a 300 dpi printer.
inline constexpr int listingFontHeight = 30;

// Prints the note list of grid rows 1 to RowCount - 1 under title (the MIDI file's path):
// the title at the top left, then one line per row ("001:  " " " "C#2" " " "(1/16)"), top to
// bottom in columns, left to right, with every position taken as a share of the printable
// area. A column holds as many lines as fit between the list top and the bottom of the page;
// when the next column would cross the right edge, the listing goes on on a new page under
// the title again.
// The document is ended in every case; an error of the printer is rethrown after that.
void printNoteList(vcl::TPrinter& printer, const std::string& title, const vcl::TStringGrid& grid);

} // namespace ringscribe
