// Tests of the "Choose the melody" dialog, run through the scripted modal seam.
#include "app/PartChooser.h"

#include "tests/platform/vcl/ScriptedUi.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace ringscribe::test {
namespace {

// A song's parts; the tune, third in the list, is the suggestion.
const std::vector<Part> songParts = {
    {1, 2, 32, 36, 43, "Bass", "Electric Bass (finger)"},
    {1, 10, 96, 35, 42, "Bass", "Percussion"},
    {2, 1, 40, 71, 81, "Tune", "Flute"},
    {3, 3, 48, 59, 69, "Piano", "Acoustic Grand Piano"},
};
constexpr std::size_t tune = 2;

// The part of a row of songParts; nothing for no row.
std::optional<PartId> partOfRow(std::optional<std::size_t> row) {
    return row ? std::optional(songParts[*row].id) : std::nullopt;
}

PartChooser& chooserOf(QDialog& window) {
    auto* chooser = dynamic_cast<PartChooser*>(&window);
    if (chooser == nullptr) {
        throw std::logic_error("the modal window is not the part chooser");
    }
    return *chooser;
}

QPoint centreOfRow(const PartChooser& chooser, int row) {
    return chooser.partTable->visualItemRect(chooser.partTable->item(row, 0)).center();
}

// A double click as the window system delivers it: press and release, then the double click
// and its release.
void doubleClickRow(const PartChooser& chooser, int row) {
    QWidget* view = chooser.partTable->viewport();
    const QPoint at = centreOfRow(chooser, row);
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    QTest::mouseDClick(view, Qt::LeftButton, {}, at);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
}

std::vector<std::string> rowTexts(const QTableWidget& table, int row) {
    std::vector<std::string> texts;
    for (int column = 0; column < table.columnCount(); ++column) {
        texts.push_back(table.item(row, column)->text().toStdString());
    }
    return texts;
}

TEST(PartChooserTest, ListsThePartsWithTheSuggestionSelected) {
    vcl::testing::ScriptedUi ui;
    bool wasModal = false;
    ui.expectModal("Choose the melody", [&](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        wasModal = QApplication::activeModalWidget() == &window;
        const QTableWidget& table = *chooser.partTable;
        ASSERT_EQ(table.columnCount(), 7);
        QStringList headers;
        for (int column = 0; column < table.columnCount(); ++column) {
            headers << table.horizontalHeaderItem(column)->text();
        }
        EXPECT_EQ(headers, QStringList({"Track", "Channel", "Notes", "Lowest", "Highest", "Name",
                                        "Instrument"}));
        ASSERT_EQ(table.rowCount(), 4);
        EXPECT_EQ(rowTexts(table, 0), (std::vector<std::string>{"1", "2", "32", "C0", "G0", "Bass",
                                                                "Electric Bass (finger)"}));
        EXPECT_EQ(rowTexts(table, 1),
                  (std::vector<std::string>{"1", "10", "96", "B-1", "F#0", "Bass", "Percussion"}));
        EXPECT_EQ(rowTexts(table, 2),
                  (std::vector<std::string>{"2", "1", "40", "B2", "A3", "Tune", "Flute"}));
        EXPECT_EQ(chooser.selectedPart(), tune);
        EXPECT_EQ(table.currentRow(), static_cast<int>(tune));
        EXPECT_TRUE(chooser.okButton->isDefault());
        EXPECT_TRUE(chooser.okButton->isEnabled());
        // Every column shows its whole text.
        for (int column = 0; column < table.columnCount(); ++column) {
            EXPECT_GE(table.columnWidth(column),
                      table.fontMetrics().horizontalAdvance(table.item(0, column)->text()))
                << "column " << column;
            EXPECT_LE(table.columnViewportPosition(column) + table.columnWidth(column),
                      table.viewport()->width() + 1)
                << "column " << column;
        }
        chooser.okButton->click();
    });
    EXPECT_EQ(choosePart(songParts, tune), partOfRow(tune));
    EXPECT_TRUE(wasModal);
}

// What the user does while the chooser is shown, and the part that comes back.
struct ChoiceCase {
    const char* name;
    std::function<void(PartChooser&)> act;
    std::optional<std::size_t> chosen;
};

void PrintTo(const ChoiceCase& row, std::ostream* os) {
    *os << row.name;
}

class ChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceTest, GivesThePartChosen) {
    vcl::testing::ScriptedUi ui;
    ui.expectModal("Choose the melody",
                   [&](QDialog& window) { GetParam().act(chooserOf(window)); });
    EXPECT_EQ(choosePart(songParts, tune), partOfRow(GetParam().chosen));
    EXPECT_TRUE(ui.done());
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ChoiceTest,
    testing::Values(
        ChoiceCase{"OkTakesTheSuggestion", [](PartChooser& c) { c.okButton->click(); }, tune},
        ChoiceCase{"ReturnTakesTheSuggestion",
                   [](PartChooser& c) { QTest::keyClick(c.partTable, Qt::Key_Return); }, tune},
        ChoiceCase{
            "EnterOnTheKeypadToo",
            [](PartChooser& c) { QTest::keyClick(c.partTable, Qt::Key_Enter, Qt::KeypadModifier); },
            tune},
        ChoiceCase{"CancelTakesNothing", [](PartChooser& c) { c.cancelButton->click(); },
                   std::nullopt},
        ChoiceCase{"EscapeTakesNothing",
                   [](PartChooser& c) { QTest::keyClick(c.partTable, Qt::Key_Escape); },
                   std::nullopt},
        ChoiceCase{"ClosingTheWindowTakesNothing", [](PartChooser& c) { c.close(); }, std::nullopt},
        ChoiceCase{"ClickOnAnotherRowThenOk",
                   [](PartChooser& c) {
                       QTest::mouseClick(c.partTable->viewport(), Qt::LeftButton, {},
                                         centreOfRow(c, 3));
                       c.okButton->click();
                   },
                   3},
        ChoiceCase{"ArrowUpThenReturn",
                   [](PartChooser& c) {
                       QTest::keyClick(c.partTable, Qt::Key_Up);
                       QTest::keyClick(c.partTable, Qt::Key_Return);
                   },
                   1},
        ChoiceCase{"DoubleClickTakesThatRow", [](PartChooser& c) { doubleClickRow(c, 0); }, 0},
        ChoiceCase{"AnotherRowThenCancelTakesNothing",
                   [](PartChooser& c) {
                       QTest::mouseClick(c.partTable->viewport(), Qt::LeftButton, {},
                                         centreOfRow(c, 0));
                       c.cancelButton->click();
                   },
                   std::nullopt}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// Every part on the percussion channel, say: nothing is suggested, so nothing is taken until
// the user picks a row.
TEST(PartChooserTest, WithoutASuggestionOkWaitsForARow) {
    vcl::testing::ScriptedUi ui;
    ui.expectModal("Choose the melody", [&](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        EXPECT_FALSE(chooser.selectedPart().has_value());
        EXPECT_FALSE(chooser.okButton->isEnabled());
        QTest::keyClick(chooser.partTable, Qt::Key_Return);
        EXPECT_TRUE(chooser.isVisible());
        QTest::mouseClick(chooser.partTable->viewport(), Qt::LeftButton, {},
                          centreOfRow(chooser, 1));
        EXPECT_TRUE(chooser.okButton->isEnabled());
        chooser.okButton->click();
    });
    EXPECT_EQ(choosePart(songParts, std::nullopt), partOfRow(1));
}

} // namespace
} // namespace ringscribe::test
