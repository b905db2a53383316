// Reads back the words of a printed PDF with their positions, for the printer tests.
#pragma once

#include <string>
#include <vector>

namespace testpdf {

// One word of a PDF page as poppler's pdftotext -bbox reads it back, with its box converted
// to the device units of a 300 dpi printer, relative to the page's printable area.
struct Word {
    double left;
    double top;
    double bottom;
    std::string text;
};

using Page = std::vector<Word>;

// The words of every page of the PDF file at path; margin is the printable area's left and
// top offset on the paper, in device units. Fails the calling test if pdftotext fails.
std::vector<Page> readWords(const std::string& path, int margin);

// The first word with that text on the page, or nullptr.
const Word* find(const Page& page, const std::string& text);

} // namespace testpdf
