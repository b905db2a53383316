#include "platform/vcl/QtPrinter.h"

#include "PdfReader.h"
#include "notelist/PrintedListing.h"
#include "platform/vcl/Exceptions.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string title = "/home/ann/My.Tunes/melody.mid";

std::string number(int entry) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d:  ", entry);
    return text;
}

vcl::TStringGrid noteList(int entries) {
    vcl::TStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(entries < 16 ? 16 : entries + 1);
    for (int entry = 1; entry <= entries; ++entry) {
        grid.setCell(0, entry, number(entry));
        grid.setCell(1, entry, entry % 2 == 0 ? "p" : "C#2");
        grid.setCell(2, entry, entry % 2 == 0 ? "(1/8)" : "(1/16)");
    }
    return grid;
}

// Where the top-left corner of a word is expected, in device units of the printable area.
// The PDF keeps positions to a fraction of a point; one unit is 0.24 points.
void expectAt(const testpdf::Page& page, const std::string& text, int x, int y) {
    const testpdf::Word* word = testpdf::find(page, text);
    ASSERT_NE(word, nullptr) << '"' << text << "\" is not on the page";
    EXPECT_NEAR(word->left, x, 1.0) << text;
    EXPECT_NEAR(word->top, y, 1.0) << text;
}

class QtPrinterPdfTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ringscribe-print-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // US Letter with quarter-inch margins: at 300 dpi a printable area of 2400 x 3150 units
    // that begins 75 units from the paper's top-left corner.
    static QPageLayout letter() {
        return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                           QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    }

    fs::path dir_;
};

TEST_F(QtPrinterPdfTest, PrintedPageHoldsTheListingWhereItWasDrawn) {
    const std::string pdf = (dir_ / "listing.pdf").string();
    vcl::QtPrinter printer(pdf, letter());
    ringscribe::printNoteList(printer, title, noteList(999));

    const auto pages = testpdf::readWords(pdf, 75);
    ASSERT_EQ(pages.size(), 2u);
    const testpdf::Page& first = pages[0];
    expectAt(first, title, 240, 78);
    expectAt(first, "001:", 240, 157);
    expectAt(first, "002:", 240, 188);
    expectAt(first, "096:", 240, 157 + 31 * 95);
    expectAt(first, "097:", 468, 157);
    expectAt(first, "193:", 696, 157);
    expectAt(first, "864:", 240 + 8 * 228, 157 + 31 * 95);
    const testpdf::Page& second = pages[1];
    expectAt(second, title, 240, 78);
    expectAt(second, "865:", 240, 157);
    expectAt(second, "999:", 468, 157 + 31 * 38);

    int numbers = 0;
    for (const auto& page : pages) {
        for (const auto& word : page) {
            numbers += word.text.size() == 4 && word.text[3] == ':';
            // A character cell of 30 units, as far as the font's own ascent and descent go.
            EXPECT_NEAR(word.bottom - word.top, 30, 2) << word.text;
            EXPECT_LE(word.bottom, 3150) << word.text << " is cut at the bottom";
        }
    }
    EXPECT_EQ(numbers, 999);
}

TEST_F(QtPrinterPdfTest, PrintableAreaIsMeasuredAt300Dpi) {
    vcl::QtPrinter printer((dir_ / "empty.pdf").string(), letter());
    printer.beginDoc();
    EXPECT_EQ(printer.pageWidth(), 2400);
    EXPECT_EQ(printer.pageHeight(), 3150);
    printer.endDoc();
    EXPECT_THROW(printer.pageWidth(), vcl::Exception) << "no document is open any more";
}

TEST_F(QtPrinterPdfTest, UnwritableOutputFailsToBegin) {
    vcl::QtPrinter printer((dir_ / "missing" / "listing.pdf").string(), letter());
    try {
        ringscribe::printNoteList(printer, title, noteList(3));
        FAIL() << "printing into a missing folder reported success";
    } catch (const vcl::Exception& error) {
        EXPECT_EQ(error.message(), "The printer could not begin the document");
    }
}

// With no print scheduler to ask there is no default printer: the printer layer says so in
// plain words, and the listing begins no document.
TEST(QtPrinterTest, NoDefaultPrinterIsAnError) {
    setenv("CUPS_SERVER", "/nonexistent/ringscribe-cups.sock", 1);
    unsetenv("PRINTER");
    unsetenv("LPDEST");
    vcl::QtPrinter printer;
    try {
        ringscribe::printNoteList(printer, title, noteList(3));
        FAIL() << "printing without a printer reported success";
    } catch (const vcl::Exception& error) {
        EXPECT_EQ(error.message(), "There is no default printer");
    }
}

} // namespace
