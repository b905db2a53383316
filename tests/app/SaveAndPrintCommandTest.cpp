// Tests of the Save and Print commands.
#include "app/PrintedPages.h"
#include "platform/vcl/QtPrinter.h"
#include "tests/app/AppFixture.h"
#include "tests/platform/vcl/PdfReader.h"
#include "tests/platform/vcl/RecordingPrinter.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>

namespace ringscribe::test {
namespace {

// A quarter rest, then C#2 for a sixteenth (480 ticks a quarter).
Bytes melodyFile() {
    return SmfBuilder()
        .header(0, 1, 480)
        .track(TrackBody().noteOn(480, 0, 61).noteOff(120, 0, 61).endOfTrack())
        .bytes();
}

// Each test starts with melody.mid already written to the folder and loaded through the open
// dialog. The folder comparisons further down therefore expect that one name even when nothing was
// saved.
class SaveAndPrintCommands : public App {
protected:
    void SetUp() override {
        App::SetUp();
        midiPath = writeFile("melody.mid", melodyFile());
        openThroughDialog(midiPath);
        // What is handed over is a pointer to a member of this fixture, so TearDown has to take it
        // back before the member is destroyed.
        vcl::setPrinter(&printer);
    }

    void TearDown() override {
        vcl::setPrinter(nullptr);
        App::TearDown();
    }

    std::string midiPath;
    vcl::testing::RecordingPrinter printer{2400, 3150};
};

TEST_F(SaveAndPrintCommands, SaveProposesTheTextNameAndWritesTheList) {
    const std::string textPath = folder.filePath("melody.txt");
    ui.expectSaveDialog(textPath);
    Form1->TlBttnSave->trigger();
    ASSERT_TRUE(ui.done());
    // The request keeps the name the program proposed, so this checks the proposal and not just
    // the path the script answered with: the loaded file's path with .mid changed to .txt.
    EXPECT_EQ(ui.fileDialogs().back().fileName, textPath);

    const std::string text = readFile(textPath);
    const std::string heading = "--- Ringscribe ---\r\n\r\n" + midiPath +
                                "\r\n\r\n\r\nNr.   Tone Length\r\n-----------------\r\n";
    // The lengths follow from the ticks: the rest of 480 is one quarter, and the note of 120 is
    // 120/480 of a quarter, a sixteenth.
    const std::string entries = "001:     p (1/4)\r\n002:   C#2 (1/16)\r\n";
    std::string blankRows;
    // The list is filled up to fifteen rows: two entries, then rows 3 to 15, thirteen lines of
    // eleven spaces each.
    for (int row = 3; row <= 15; ++row) {
        blankRows += std::string(11, ' ') + "\r\n";
    }
    EXPECT_EQ(text, heading + entries + blankRows);
}

TEST_F(SaveAndPrintCommands, SaveCancelledWritesNothing) {
    // No path stands for a cancelled dialog.
    ui.expectSaveDialog(std::nullopt);
    Form1->Save1->trigger();
    ASSERT_TRUE(ui.done());
    EXPECT_EQ(folder.entries(), std::set<std::string>{"melody.mid"});
}

TEST_F(SaveAndPrintCommands, FailedSaveReachesTheErrorDisplay) {
    // melody.mid is a plain file, so no path below it can be created. Unlike a permission bit,
    // this stops the save even when the tests run as root.
    const std::string blocked = folder.filePath("melody.mid/notes.txt");
    ui.expectSaveDialog(blocked);
    ui.expectError("Path not found.");
    Form1->TlBttnSave->trigger();
    EXPECT_TRUE(ui.done());
}

// A file set read-only is meant to stay as it is, whoever runs the program: the save dialog asks
// no question before replacing a file, so the save refuses it.
TEST_F(SaveAndPrintCommands, SaveOverAWriteProtectedFileIsRefused) {
    const std::string textPath = folder.writeFile("melody.txt", "the old list\r\n");
    ASSERT_EQ(::chmod(textPath.c_str(), 0444), 0);
    ui.expectSaveDialog(textPath);
    ui.expectError("File access denied.");
    Form1->TlBttnSave->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(readFile(textPath), "the old list\r\n");
    // The folder is compared as a whole, so a temporary file left beside the refused target would
    // fail the test too.
    EXPECT_EQ(folder.entries(), (std::set<std::string>{"melody.mid", "melody.txt"}));
}

// The open dialog still holds melody.mid: the path must be that of the load.
TEST_F(SaveAndPrintCommands, TakeThePathOfTheFileLastLoadedByName) {
    const std::string second = writeFile("second.mid", melodyFile());
    Form1->loadMidiFile(second);
    const std::string textPath = folder.filePath("second.txt");
    ui.expectSaveDialog(textPath);
    Form1->TlBttnSave->trigger();
    ASSERT_TRUE(ui.done());
    EXPECT_EQ(ui.fileDialogs().back().fileName, textPath);
    // The heading gives the path a line of its own, so the search includes the line ends on both
    // sides.
    EXPECT_NE(readFile(textPath).find("\r\n" + second + "\r\n"), std::string::npos);

    Form1->TlBttnPrint->trigger();
    ASSERT_FALSE(printer.texts.empty());
    // The file carries no tempo event, so the title shows the MIDI default of 120 beats a minute.
    EXPECT_EQ(printer.texts[0].text, second + " - track 0 - 120 bpm");
}

TEST_F(SaveAndPrintCommands, PrintPutsTheTitleAndTheListOnTheDefaultPrinter) {
    Form1->TlBttnPrint->trigger();
    ASSERT_TRUE(ui.done());
    // The title comes first, then the fifteen rows that the saved text has as well, blank ones
    // included: 1 + 15 = 16. Entry n of the list is thus texts[n].
    ASSERT_EQ(printer.texts.size(), 16U);
    EXPECT_EQ(printer.texts[0].text, midiPath + " - track 0 - 120 bpm");
    EXPECT_EQ(printer.texts[0].x, 240);
    EXPECT_EQ(printer.texts[0].y, 78);
    EXPECT_EQ(printer.texts[2].text, "002:   C#2 (1/16)");
    EXPECT_EQ(printer.texts[2].y, 188);
    // The log must open and close with the document's own begin and end, with the texts between
    // them.
    EXPECT_EQ(printer.log.front(), "begin");
    EXPECT_EQ(printer.log.back(), "end");
}

// The words of the PDF file at path, page by page, read back at the places of the listing's
// printable area.
std::vector<testpdf::Page> pdfPages(const std::string& path) {
    const QRect area = listingPageLayout().paintRectPixels(vcl::QtPrinter::dotsPerInch);
    // A non-fatal check is needed here, because the ASSERT macros return without a value and this
    // function returns the pages.
    EXPECT_EQ(area.left(), area.top()) << "the reader takes one margin for both";
    return testpdf::readWords(path, area.left());
}

TEST_F(SaveAndPrintCommands, ExportPdfWritesThePagesPrintPrints) {
    const std::string pdfPath = folder.filePath("melody.pdf");
    ui.expectSaveDialog(pdfPath);
    Form1->ExportPdf1->trigger();
    ASSERT_TRUE(ui.done());
    const vcl::FileDialogRequest& dialog = ui.fileDialogs().back();
    EXPECT_EQ(dialog.title, "Export PDF");
    EXPECT_EQ(dialog.fileName, pdfPath);
    ASSERT_FALSE(dialog.filters.empty());
    EXPECT_EQ(dialog.filters[0], (vcl::FileFilter{"PDF files (*.pdf)", "*.pdf"}));

    const std::vector<testpdf::Page> pages = pdfPages(pdfPath);
    ASSERT_EQ(pages.size(), 1U);
    const testpdf::Word* title = testpdf::find(pages[0], midiPath);
    const testpdf::Word* first = testpdf::find(pages[0], "001:");
    const testpdf::Word* second = testpdf::find(pages[0], "002:");
    const testpdf::Word* tone = testpdf::find(pages[0], "C#2");
    // A word that is not found comes back as null, so all four are checked before their positions
    // are read.
    ASSERT_TRUE(title && first && second && tone);
    EXPECT_TRUE(testpdf::find(pages[0], "(1/16)"));
    // Positions grow down the page: the title stands above entry 1, and entry 1 above entry 2. The
    // tone shares the line of its number, give or take one unit.
    EXPECT_LT(title->top, first->top);
    EXPECT_LT(first->top, second->top);
    EXPECT_NEAR(tone->top, second->top, 1.0);
    EXPECT_TRUE(printer.log.empty()) << "the printer is not used";
}

// A save that fails leaves no file and says why, as every save does.
TEST_F(SaveAndPrintCommands, ExportPdfThatFailsLeavesNoFile) {
    ui.expectSaveDialog(folder.filePath("melody.mid/pages.pdf"));
    ui.expectError("Path not found.");
    Form1->ExportPdf1->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(folder.entries(), std::set<std::string>{"melody.mid"});
}

TEST_F(SaveAndPrintCommands, WithoutADefaultPrinterPrintOffersThePdf) {
    printer.noPrinter = true;
    ui.expectMessage("There is no default printer. The pages can be saved as a PDF file instead.");
    // The message leads straight to the PDF dialog. This first round cancels it and must leave no
    // file; the second round accepts it through the other print action.
    ui.expectSaveDialog(std::nullopt);
    Form1->Print1->trigger();
    ASSERT_TRUE(ui.done());
    EXPECT_EQ(ui.fileDialogs().back().title, "Export PDF");
    EXPECT_EQ(folder.entries(), std::set<std::string>{"melody.mid"});

    const std::string pdfPath = folder.filePath("melody.pdf");
    // The first round used up its expectations, so the second sets both again, in the order in
    // which they appear.
    ui.expectMessage("There is no default printer. The pages can be saved as a PDF file instead.");
    ui.expectSaveDialog(pdfPath);
    Form1->TlBttnPrint->trigger();
    ASSERT_TRUE(ui.done());
    const std::vector<testpdf::Page> pages = pdfPages(pdfPath);
    ASSERT_EQ(pages.size(), 1U);
    EXPECT_TRUE(testpdf::find(pages[0], "C#2"));
}

// A list of many pages: the preview shows as many as the PDF holds.
TEST_F(SaveAndPrintCommands, PrintPreviewShowsEveryPage) {
    // The 990 sixteenths follow one another without rests, cycling through keys 60 to 71, so
    // neighbouring entries always differ in tone.
    TrackBody body;
    for (int note = 0; note < 990; ++note) {
        body.noteOn(0, 0, 60 + note % 12).noteOff(120, 0, 60 + note % 12);
    }
    Form1->loadMidiFile(
        writeFile("long.mid", SmfBuilder().header(0, 1, 480).track(body.endOfTrack()).bytes()));
    const std::string pdfPath = folder.filePath("long.pdf");
    ui.expectSaveDialog(pdfPath);
    Form1->ExportPdf1->trigger();
    ASSERT_TRUE(ui.done());
    // The count is taken from the exported file instead of being written here, so a change of page
    // layout does not break the comparison.
    const std::size_t pages = pdfPages(pdfPath).size();
    // With a single page, a preview that showed just the first would pass as well.
    ASSERT_GT(pages, 1U);

    ui.expectModal("Print Preview", [pages](QDialog& dialog) {
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(static_cast<std::size_t>(preview->pageCount()), pages);
        // The command waits in the modal dialog until it is closed, so the handler has to close it
        // for trigger() to return.
        dialog.reject();
    });
    Form1->PrintPreview1->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_TRUE(printer.log.empty()) << "nothing is printed";
}

TEST_F(SaveAndPrintCommands, PrinterErrorIsShownAndTheDocumentEnded) {
    printer.failAtText = 1;
    ui.expectError("paper jam.");
    Form1->Print1->trigger();
    EXPECT_TRUE(ui.done());
    // The error comes while the document is open. The document must still be ended, so "end" is
    // the last thing logged.
    EXPECT_EQ(printer.log.back(), "end");
}

} // namespace
} // namespace ringscribe::test
