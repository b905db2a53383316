// The faces the program carries: its windows and its printed listing are set in them, and the
// listing's entries end before the next column.
#include "app/ProgramFonts.h"

#include "notelist/NoteName.h"
#include "notelist/PrintedListing.h"
#include "platform/vcl/QtPrinter.h"
#include "tests/app/AppFixture.h"
#include "tests/notelist/NoteListOf.h"
#include "tests/platform/vcl/RecordingPrinter.h"
#include "tests/support/NamedCase.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <gtest/gtest.h>

namespace ringscribe::test {
namespace {

using ProgramFonts = App;

TEST_F(ProgramFonts, WindowsAreSetInTheCondensedFaceAndItsBold) {
    for (QWidget* window : std::initializer_list<QWidget*>{Form1, AboutBox, AboutBox1}) {
        EXPECT_EQ(QFontInfo(window->font()).family().toStdString(), "DejaVu Sans Condensed")
            << window->windowTitle().toStdString();
    }
    const QFontInfo product(AboutBox->Product->font());
    EXPECT_EQ(product.family().toStdString(), "DejaVu Sans Condensed");
    EXPECT_TRUE(product.bold());
    EXPECT_TRUE(product.styleName().contains("Bold"))
        << "a bold face of its own, not the regular one thickened: "
        << product.styleName().toStdString();
}

struct PaperRow : NamedCase {
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
};

class ListingOnPaper : public App, public ::testing::WithParamInterface<PaperRow> {};

// Every note name the conversion writes, after the widest number and before the longest length
// an ordinary file gives (1/1920: one tick at 480 ticks a quarter), measured in the face and
// size the printer sets: each entry ends before the number of the next column.
TEST_P(ListingOnPaper, EntriesEndBeforeTheNextColumn) {
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setResolution(vcl::QtPrinter::dotsPerInch);
    pdf.setPageLayout(QPageLayout(QPageSize(GetParam().size), GetParam().orientation,
                                  QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
    const QFont font = vcl::canvasFont(listingFontName, listingFontHeight, pdf);
    ASSERT_EQ(QFontInfo(font).family().toStdString(), listingFontName);
    const QFontMetricsF metrics(font, &pdf);

    std::vector<CycleEntry> widest{{std::nullopt, 1920}};
    for (int key = 0; key < 128; ++key) {
        widest.push_back({static_cast<std::uint8_t>(key), 1920});
    }
    const std::string title = "/home/ann/Tunes/melody.mid";
    vcl::testing::RecordingPrinter printer(pdf.width(), pdf.height());
    printNoteList(printer, title, noteList(999, widest));

    const int columnStep = 19 * pdf.width() / 200;
    qreal widestWidth = 0;
    std::string widestEntry;
    for (const auto& text : printer.texts) {
        if (text.text == title) {
            continue;
        }
        const qreal width = metrics.horizontalAdvance(QString::fromStdString(text.text));
        if (width > widestWidth) {
            widestWidth = width;
            widestEntry = text.text;
        }
    }
    EXPECT_LT(widestWidth, columnStep)
        << '"' << widestEntry << "\" is " << widestWidth << " units wide, a column " << columnStep;
}

INSTANTIATE_TEST_SUITE_P(
    QuarterInchMargins, ListingOnPaper,
    ::testing::Values(PaperRow{"Letter", QPageSize::Letter, QPageLayout::Portrait},
                      PaperRow{"A4", QPageSize::A4, QPageLayout::Portrait},
                      PaperRow{"A4Landscape", QPageSize::A4, QPageLayout::Landscape}),
    CaseName());

// Run by ctest under a font configuration without any font folder (no-system-fonts.conf),
// together with the tests above and those of the help window: the program finds every face
// it is laid out for among the ones it carries.
TEST(NoSystemFonts, OnlyTheProgramsOwnFacesAreThere) {
    addProgramFonts();
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains("DejaVu Sans Condensed"));
    // The faces register under their family and their style family; fontconfig's generic
    // names are always there.
    const QStringList carried{"DejaVu Sans", "DejaVu Sans Condensed", "Sans Serif", "Serif",
                              "Monospace"};
    for (const QString& family : families) {
        EXPECT_TRUE(carried.contains(family)) << family.toStdString() << " comes from the system";
    }
}

} // namespace
} // namespace ringscribe::test
