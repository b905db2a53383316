// The printed listing of the note list: title, columns of entries and further pages.
#include "notelist/PrintedListing.h"

#include "notelist/NoteGrid.h"

#include <exception>

namespace ringscribe {

namespace {

// Each share of the page is truncated by itself before positions are added.
struct PageGeometry {
    explicit PageGeometry(int width, int height)
        : width(width), left(width / 10), titleTop(height / 40), listTop(height / 20),
          lineStep(height / 100), columnStep(19 * width / 200),
          columnLength(linesThatFit(height, listTop, lineStep)) {}

    // Lines whose whole cell lies above the bottom edge; at least one, so that a page too
    // small for any line still makes progress instead of breaking pages forever.
    static int linesThatFit(int height, int listTop, int lineStep) {
        const int room = height - listTop - listingFontHeight;
        if (room < 0 || lineStep <= 0) {
            return 1;
        }
        return room / lineStep + 1;
    }

    int width;
    int left;
    int titleTop;
    int listTop;
    int lineStep;
    int columnStep;
    int columnLength;
};

void drawListing(vcl::TPrinter& printer, const std::string& title, const NoteList& list) {
    printer.setFontName(listingFontName);
    printer.setFontHeight(listingFontHeight);
    const PageGeometry page(printer.pageWidth(), printer.pageHeight());

    printer.textOut(page.left, page.titleTop, title);
    int columnOffset = 0;
    int line = 0;
    for (const NoteListRow& row : noteListRows(list)) {
        if (line == page.columnLength) {
            line = 0;
            columnOffset += page.columnStep;
            // A column is kept whole on the page: its slot must end within the width. The
            // first column of a page always stays, however narrow the page.
            if (page.left + columnOffset + page.columnStep > page.width) {
                printer.newPage();
                printer.textOut(page.left, page.titleTop, title);
                columnOffset = 0;
            }
        }
        const std::string text = row.number + " " + row.tone + " " + row.length;
        printer.textOut(page.left + columnOffset, page.listTop + page.lineStep * line, text);
        ++line;
    }
}

} // namespace

void printNoteList(vcl::TPrinter& printer, const std::string& title, const NoteList& list) {
    try {
        printer.beginDoc();
        drawListing(printer, title, list);
    } catch (...) {
        // The document is ended all the same; the first error is the one worth reporting.
        try {
            printer.endDoc();
        } catch (const std::exception&) {
        }
        throw;
    }
    printer.endDoc();
}

void printNoteList(vcl::TPrinter& printer, const ListedPart& listed) {
    std::string heading = listed.song().path() + " - track " + std::to_string(listed.part().track);
    if (listed.part().channel) {
        heading += ", channel " + std::to_string(*listed.part().channel);
    }
    if (listed.section()) {
        heading += ", " + sectionText(*listed.section());
    }
    if (const std::string tempo = tempoText(listed); !tempo.empty()) {
        heading += " - " + tempo;
    }
    printNoteList(printer, heading, listed.list());
}

} // namespace ringscribe
