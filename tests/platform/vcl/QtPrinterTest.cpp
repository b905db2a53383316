// Tests of the printer canvas over Qt's printer, read back from PDF.
#include "platform/vcl/QtPrinter.h"

#include "PdfReader.h"
#include "notelist/PrintedListing.h"
#include "platform/vcl/Exceptions.h"
#include "tests/TempFolder.h"
#include "tests/notelist/NoteListOf.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

using ringscribe::test::noteList;

const std::string title = "/home/ann/My.Tunes/melody.mid";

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
    // US Letter with quarter-inch margins: at 300 dpi a printable area of 2400 x 3150 units
    // that begins 75 units from the paper's top-left corner.
    static QPageLayout letter() {
        return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                           QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    }

    ringscribe::test::TempFolder folder_;
    const fs::path dir_ = folder_.path();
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
            // The listing's character cell, as far as the font's own ascent and descent go.
            EXPECT_NEAR(word.bottom - word.top, ringscribe::listingFontHeight, 2) << word.text;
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

TEST_F(QtPrinterPdfTest, InstalledPrinterStandsInForTheDefaultOne) {
    vcl::TPrinter& defaultPrinter = vcl::Printer();
    EXPECT_NE(dynamic_cast<vcl::QtPrinter*>(&defaultPrinter), nullptr);
    vcl::QtPrinter pdf((dir_ / "listing.pdf").string(), letter());
    EXPECT_EQ(vcl::setPrinter(&pdf), nullptr);
    EXPECT_EQ(&vcl::Printer(), &pdf);
    ringscribe::printNoteList(vcl::Printer(), title, noteList(3));
    EXPECT_EQ(vcl::setPrinter(nullptr), &pdf);
    EXPECT_EQ(&vcl::Printer(), &defaultPrinter);
    EXPECT_TRUE(fs::exists(dir_ / "listing.pdf"));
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
    } catch (const vcl::ENoPrinter& error) {
        EXPECT_EQ(error.message(), "There is no default printer");
    }
}

// True once the print scheduler holds no job that is not yet done.
bool schedulerIdle() {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen("lpstat -o 2>/dev/null", "r"), pclose);
    return pipe && std::fgetc(pipe.get()) == EOF;
}

// The real path: the system's default printer, here the cups-pdf queue of a scheduler that
// ctest starts for this test (tests/platform/vcl/cups-pdf-printer.sh), reached through
// CUPS_SERVER. cups-pdf renders the job again through PostScript, which re-encodes the text;
// the positions stay, so the words are found by where they stand.
TEST(CupsPdfPrinterTest, ListingPrintedOnTheDefaultPrinterLandsOnThePaper) {
    const char* out = std::getenv("RINGSCRIBE_TEST_CUPS_PDF_OUT");
    const char* server = std::getenv("CUPS_SERVER");
    if (out == nullptr || server == nullptr || !fs::exists(server)) {
        GTEST_SKIP() << "needs the cups-pdf scheduler that ctest starts as root";
    }
    const fs::path outDir = out;
    ASSERT_TRUE(fs::is_directory(outDir));
    ASSERT_TRUE(fs::is_empty(outDir));

    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    ASSERT_FALSE(defaultPrinter.isNull());
    // The printable area the layout works with, and where it lies on the paper.
    QPrinter reference(defaultPrinter, QPrinter::HighResolution);
    reference.setResolution(vcl::QtPrinter::dotsPerInch);
    const QRect area = reference.pageLayout().paintRectPixels(vcl::QtPrinter::dotsPerInch);
    ASSERT_EQ(area.left(), area.top()) << "the reader takes one margin for both";

    vcl::QtPrinter printer;
    ringscribe::printNoteList(printer, title, noteList(999));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    fs::path pdf;
    while (pdf.empty() || !schedulerIdle()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the job did not come out";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (const auto& item : fs::directory_iterator(outDir)) {
            pdf = item.path();
        }
    }

    const int width = area.width();
    const int height = area.height();
    const int left = width / 10;
    const int columnStep = 19 * width / 200;
    const int listTop = height / 20;
    const int lineStep = height / 100;
    const auto pages = testpdf::readWords(pdf.string(), area.left());
    ASSERT_EQ(pages.size(), 2u) << "A4 and Letter both take 9 columns of about 95 lines a page";
    int lines = 0;
    for (const auto& page : pages) {
        ASSERT_FALSE(page.empty());
        // The re-encoded font gives pdftotext a box whose top lies a few units below the cell
        // top; it is the same for every word, so the lines are placed relative to the title.
        const auto title = std::min_element(
            page.begin(), page.end(), [](const auto& a, const auto& b) { return a.top < b.top; });
        const double boxOffset = title->top - height / 40;
        EXPECT_LT(std::abs(boxOffset), 10.0);
        for (const auto& word : page) {
            EXPECT_LE(word.bottom, height) << "cut at the bottom";
            const double column = (word.left - left) / columnStep;
            const double line = (word.top - boxOffset - listTop) / lineStep;
            // The first word of a line stands on the grid of columns and lines.
            if (line > -0.5 && std::abs(column - std::round(column)) * columnStep <= 1.0 &&
                std::abs(line - std::round(line)) * lineStep <= 1.0) {
                ++lines;
            }
        }
    }
    EXPECT_EQ(lines, 999);
}

} // namespace
