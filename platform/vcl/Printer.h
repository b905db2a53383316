// The printer canvas the printed listing draws on, and the program's printer.
#pragma once

#include "platform/vcl/Exceptions.h"

#include <string>

namespace vcl {

// What beginDoc throws when the system has no default printer to print on.
class ENoPrinter : public Exception {
public:
    using Exception::Exception;
};

// A print document and the canvas of its current page. Positions and sizes are device units
// (printer pixels); the origin is the top-left corner of the printable area, and a text's
// position is the top-left corner of its character cell.
// Every call except beginDoc and endDoc needs an open document; without one it throws
// vcl::Exception. Failures of the printer or its spooler are thrown as vcl::Exception with a
// plain text. User-interface thread only.
class TPrinter {
public:
    virtual ~TPrinter() = default;

    // Opens a document with one empty page; throws when there is no printer to print on.
    virtual void beginDoc() = 0;
    // Closes the open document and hands it to the printer. Without an open document (also
    // after a failed beginDoc) it does nothing, so a caller can end a document in every case.
    virtual void endDoc() = 0;
    // Finishes the current page and starts an empty one.
    virtual void newPage() = 0;

    // Width and height of the printable area of the open document's pages.
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;

    // Face of the canvas font, by family name; the printer's default face while none is set,
    // and where the system has no face of that name.
    virtual void setFontName(const std::string& name) = 0;
    // Character cell height of the canvas font; the style stays the printer's default.
    virtual void setFontHeight(int height) = 0;
    // Draws text (bytes in the system code page) with its top-left corner at (x, y).
    virtual void textOut(int x, int y, const std::string& text) = 0;
};

} // namespace vcl
