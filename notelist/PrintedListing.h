// The printed listing of the note list: its face, layout and pages.
#pragma once

#include "notelist/ListedPart.h"
#include "notelist/NoteList.h"
#include "platform/vcl/Printer.h"

#include <string>

namespace ringscribe {

// The listing's face, and its character cell height in device units of a 300 dpi printer
// (6.7 points). An entry as wide as "999:   C#-1 (1/1920)" ends before the next column in this
// face and size on Letter and A4 paper; a wider face or a larger size runs such entries into
// the next column's numbers. The program carries the face, so that it is there to print with.
inline constexpr const char* listingFontName = "DejaVu Sans Condensed";
inline constexpr int listingFontHeight = 28;

// Prints the note list under title (the MIDI file's path): the title at the top left, then
// one line per row the grid shows for it (see noteListRows) ("001:  " " " "C#2" " " "(1/16)"), top
// to bottom in columns, left to right, with every position taken as a share of the printable area.
// A column holds as many lines as fit between the list top and the bottom of the page; when the
// next column would cross the right edge, the listing goes on on a new page under the title again.
// The document is ended in every case; an error of the printer is rethrown after that.
void printNoteList(vcl::TPrinter& printer, const std::string& title, const NoteList& list);
// The same for a listed part: its list under a heading of its song's path, the part, the section
// and the list's tempo: "/home/ann/song.mid - track 3, channel 2, bars 17-32 - 120 bpm" ("track 1"
// for a whole track; no section for the whole song, no tempo without one).
void printNoteList(vcl::TPrinter& printer, const ListedPart& listed);

} // namespace ringscribe
