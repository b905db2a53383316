// Tests of the printed listing on a recording canvas.
#include "notelist/PrintedListing.h"

#include "platform/vcl/Exceptions.h"
#include "tests/notelist/Arrangement.h"
#include "tests/notelist/NoteListOf.h"
#include "tests/platform/vcl/RecordingPrinter.h"
#include "tests/support/NamedCase.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using ringscribe::test::noteList;

using vcl::testing::RecordingPrinter;

// Prints note lists through printNoteList onto a RecordingPrinter and then checks what it kept:
// `log` holds the order of document calls, `texts` holds each drawn string with its position and
// page. Fixed-size cases pin exact coordinates, while the parameterized case recomputes margins
// and column width from the page size and checks them as bounds. The last tests make the printer
// fail and require that the document is still ended and the error reaches the caller. Since the
// title is drawn first, entry n of a one-page listing is `texts[n]`.
const std::string title = "/home/ann/Tunes/melody.mid";

TEST(PrintedListingTest, ShortListSitsWhereTheLayoutPutsIt) {
    RecordingPrinter printer(2400, 3150);
    ringscribe::printNoteList(printer, title, noteList(3));

    // Comparing the whole log fixes the order, face and size set only after the document has
    // begun, and also shows that a short list asks for no second page.
    EXPECT_EQ(printer.log,
              (std::vector<std::string>{"begin", "face DejaVu Sans Condensed", "font 28", "end"}));
    ASSERT_EQ(printer.texts.size(), 16u) << "title, 3 entries and the 12 empty rows";
    EXPECT_EQ(printer.texts[0].x, 240);
    EXPECT_EQ(printer.texts[0].y, 78);
    EXPECT_EQ(printer.texts[0].text, title);
    EXPECT_EQ(printer.texts[1].text, "001:   C#2 (1/16)");
    EXPECT_EQ(printer.texts[2].text, "002:   p (1/8)");
    for (int line = 0; line < 15; ++line) {
        const auto& text = printer.texts[static_cast<std::size_t>(line) + 1];
        EXPECT_EQ(text.x, 240) << "line " << line;
        // Lines are 31 apart for a font height of 28, so row 0 is at 157 and row 14 at 157 + 434 =
        // 591.
        EXPECT_EQ(text.y, 157 + 31 * line) << "line " << line;
    }
    EXPECT_EQ(printer.texts[4].text, "  ") << "an empty row keeps its place";
}

TEST(PrintedListingTest, ColumnsHoldOnlyLinesThatFitAboveTheBottom) {
    RecordingPrinter printer(2400, 3150);
    ringscribe::printNoteList(printer, title, noteList(200));

    ASSERT_EQ(printer.texts.size(), 201u);
    // 96 lines fit: the line with index 95 ends at 3102 + 28 = 3130, the next would be cut.
    EXPECT_EQ(printer.texts[96].x, 240);
    EXPECT_EQ(printer.texts[96].y, 3102);
    EXPECT_EQ(printer.texts[97].text, "097:   C#2 (1/16)");
    // Entry 97 is the first after a full column of 96, so it moves right by one column width, 19 *
    // 2400 / 200 = 228, to 240 + 228 = 468, and goes back to the top row.
    EXPECT_EQ(printer.texts[97].x, 468);
    EXPECT_EQ(printer.texts[97].y, 157);
    // Entry 193 follows two full columns (2 * 96 = 192), hence 240 + 2 * 228 = 696.
    EXPECT_EQ(printer.texts[193].x, 696);
    EXPECT_EQ(printer.texts[193].y, 157);
    EXPECT_EQ(std::count(printer.log.begin(), printer.log.end(), "page"), 0);
}

TEST(PrintedListingTest, LongListGoesOnOnANewPageUnderTheTitle) {
    RecordingPrinter printer(2400, 3150);
    ringscribe::printNoteList(printer, title, noteList(999));

    EXPECT_EQ(printer.log, (std::vector<std::string>{"begin", "face DejaVu Sans Condensed",
                                                     "font 28", "page", "end"}));
    ASSERT_EQ(printer.texts.size(), 1001u) << "999 lines and the title twice";
    // Nine columns of 96 fill the first page; the tenth would start at 2292 and cross 2400.
    const auto& lastOnFirstPage = printer.texts[864];
    EXPECT_EQ(lastOnFirstPage.page, 0);
    EXPECT_EQ(lastOnFirstPage.text, "864:   p (1/8)");
    EXPECT_EQ(lastOnFirstPage.x, 240 + 8 * 228);
    EXPECT_EQ(lastOnFirstPage.y, 3102);
    const auto& secondTitle = printer.texts[865];
    EXPECT_EQ(secondTitle.page, 1);
    EXPECT_EQ(secondTitle.text, title);
    EXPECT_EQ(secondTitle.x, 240);
    EXPECT_EQ(secondTitle.y, 78);
    // From the second page on, indexes run one ahead of entry numbers, because the repeated title
    // takes index 865.
    const auto& firstOnSecondPage = printer.texts[866];
    EXPECT_EQ(firstOnSecondPage.text, "865:   C#2 (1/16)");
    EXPECT_EQ(firstOnSecondPage.x, 240);
    EXPECT_EQ(firstOnSecondPage.y, 157);
    EXPECT_EQ(printer.texts.back().text, "999:   C#2 (1/16)");
    // The second page holds 999 - 864 = 135 entries: 96 fill its first column and the other 39 end
    // in the second, at 468.
    EXPECT_EQ(printer.texts.back().x, 468);
}

// The heading names the part, the section and the tempo to set on the phone.
TEST(PrintedListingTest, HeadingNamesThePartTheSectionAndTheTempo) {
    const ringscribe::test::LoadedFile file(ringscribe::test::speedingUpSong());
    const auto headingOf = [&file](const ringscribe::PartId& part,
                                   const std::optional<ringscribe::Section>& section) {
        RecordingPrinter printer(2400, 3150);
        ringscribe::printNoteList(
            printer,
            ringscribe::listPart(file.song(), part, ringscribe::ListLengths::phone, section));
        return printer.texts.at(0).text;
    };
    // The same track gives 180 bpm for bars 5-8 and 90 bpm as a whole, so the heading's tempo must
    // come from the notes listed, not from the song once for all.
    EXPECT_EQ(headingOf({1, 1}, ringscribe::makeSection(5, 8)),
              "song.mid - track 1, channel 1, bars 5-8 - 180 bpm");
    EXPECT_EQ(headingOf({1, std::nullopt}, std::nullopt), "song.mid - track 1 - 90 bpm");
}

// The string in each PageCase initializer fills the NamedCase base, then width and height follow
// in this order; swapping the two fields would silently turn every page on its side.
struct PageCase : ringscribe::test::NamedCase {
    int width;
    int height;
};

class PrintedListingPageTest : public testing::TestWithParam<PageCase> {};

// Whatever the page, every entry is printed once and in order, each page starts with the
// title, and every line lies on the paper: its cell above the bottom, its column within the
// width (the first column of a page excepted on a page too narrow for even one).
TEST_P(PrintedListingPageTest, EveryEntryLandsOnThePaperOnce) {
    const PageCase page = GetParam();
    RecordingPrinter printer(page.width, page.height);
    ringscribe::printNoteList(printer, title, noteList(999));

    const int left = page.width / 10;
    const int columnStep = 19 * page.width / 200;
    int entry = 0;
    // Starting at -1 makes the very first text count as a page change, so page 0 is held to the
    // title rule as well.
    int currentPage = -1;
    for (const auto& text : printer.texts) {
        if (text.page != currentPage) {
            EXPECT_EQ(text.page, currentPage + 1);
            EXPECT_EQ(text.text, title) << "page " << text.page << " starts without its title";
            currentPage = text.page;
            continue;
        }
        ++entry;
        // An assertion rather than an expectation: after one lost or repeated entry the count is
        // off for all that follow, and each would be reported again.
        ASSERT_EQ(text.text.substr(0, 6), ringscribe::entryNumberText(entry));
        EXPECT_GE(text.y, page.height / 20) << "entry " << entry;
        // The bottom check applies only if one line fits at all. On the 200 by 20 page the top is
        // 20 / 20 = 1 and 1 + 28 exceeds 20, so it is skipped there.
        if (page.height / 20 + ringscribe::listingFontHeight <= page.height) {
            EXPECT_LE(text.y + ringscribe::listingFontHeight, page.height)
                << "entry " << entry << " is cut at the bottom";
        }
        if (text.x != left) {
            EXPECT_LE(text.x + columnStep, page.width)
                << "entry " << entry << " is cut at the edge";
        }
    }
    // The loop sees only what was printed, so a listing that stopped early would pass it; this
    // count catches the missing tail.
    EXPECT_EQ(entry, 999);
    EXPECT_EQ(printer.log.back(), "end");
}

INSTANTIATE_TEST_SUITE_P(Pages, PrintedListingPageTest,
                         testing::Values(PageCase{"LetterQuarterInchMargins", 2400, 3150},
                                         PageCase{"A4QuarterInchMargins", 2330, 3358},
                                         PageCase{"A4Landscape", 3358, 2330},
                                         PageCase{"TooSmallForAnyLine", 200, 20}),
                         ringscribe::test::CaseName());

// The grid's fifteen rows are printed as it shows them, blank.
TEST(PrintedListingTest, EmptyListPrintsTheTitleAndTheGridsBlankRows) {
    RecordingPrinter printer(2400, 3150);
    ringscribe::printNoteList(printer, title, ringscribe::NoteList{});
    ASSERT_EQ(printer.texts.size(), 16u);
    EXPECT_EQ(printer.texts.front().text, title);
    for (std::size_t line = 1; line < printer.texts.size(); ++line) {
        EXPECT_EQ(printer.texts[line].text, "  ") << "line " << line;
    }
    EXPECT_EQ(printer.log.back(), "end");
}

TEST(PrintedListingTest, DocumentIsEndedWhenBeginningFails) {
    RecordingPrinter printer(2400, 3150);
    printer.failBegin = true;
    try {
        ringscribe::printNoteList(printer, title, noteList(3));
        // FAIL returns from the test at once, so the log check below runs only when an exception
        // was caught.
        FAIL() << "the printer's error was swallowed";
    } catch (const vcl::Exception& error) {
        EXPECT_EQ(error.message(), "printer offline");
    }
    // The failed attempt is itself logged as "begin"; neither face nor font may follow it, only
    // the closing "end".
    EXPECT_EQ(printer.log, (std::vector<std::string>{"begin", "end"}));
}

TEST(PrintedListingTest, DocumentIsEndedWhenDrawingFailsAndTheFirstErrorIsReported) {
    // The second round makes ending the document fail too, and the message expected stays "paper
    // jam": an error raised while cleaning up must not replace the one that caused it.
    for (const bool endFailsToo : {false, true}) {
        RecordingPrinter printer(2400, 3150);
        printer.failAtText = 5;
        printer.failEnd = endFailsToo;
        try {
            ringscribe::printNoteList(printer, title, noteList(30));
            FAIL() << "the printer's error was swallowed";
        } catch (const vcl::Exception& error) {
            EXPECT_EQ(error.message(), "paper jam");
        }
        // The five texts are the title and the first four entries.
        EXPECT_EQ(printer.texts.size(), 5u) << "nothing is drawn after the failure";
        EXPECT_EQ(printer.log.back(), "end");
    }
}

} // namespace
