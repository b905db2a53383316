// Tests of the "Choose the melody" dialog, run through the scripted modal seam.
#include "app/PartChooser.h"

#include "app/PartTableModel.h"
#include "tests/app/BandParts.h"
#include "tests/app/ChooserAnswers.h"
#include "tests/platform/vcl/ScriptedUi.h"
#include "tests/support/NamedCase.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace ringscribe::test {
namespace {

// The song's parts with another suggestion and confidence.
SongParts bandSuggesting(std::optional<std::size_t> suggestion, MelodyConfidence confidence) {
    // A copy, so that a test's changes never reach the band the other tests share. The parts and
    // their ids stay as they were, and only the suggestion and its confidence differ.
    SongParts song = band;
    song.suggestion = suggestion;
    song.confidence = confidence;
    return song;
}

// The part of a row of the band; nothing for no row.
std::optional<PartId> partOfRow(std::optional<std::size_t> row) {
    // The row is an index into the unchanged band, unchecked, so it must be below 4. A test that
    // gives a part another id cannot find that id here.
    return row ? std::optional(band.parts[*row].id) : std::nullopt;
}

// Reads the model rather than the view, so the text comes back without the shortening a narrow
// column adds when it draws. A cell that has no value for the role reads as an empty string.
QString cellText(const PartChooser& chooser, int row, int column,
                 Qt::ItemDataRole role = Qt::DisplayRole) {
    return chooser.partModel->index(row, column).data(role).toString();
}

// The point is in the coordinates of the table's viewport, so clicks must be sent to the viewport;
// sent to the table itself they would land off by the size of its headers.
QPoint centreOfRow(const PartChooser& chooser, int row) {
    return chooser.partTable->visualRect(chooser.partModel->index(row, 0)).center();
}

// A double click as the window system delivers it: press and release, then the double click
// and its release.
void doubleClickRow(const PartChooser& chooser, int row) {
    QWidget* view = chooser.partTable->viewport();
    // Worked out once, before the first click, so that all the events land on the same spot as a
    // real double click does.
    const QPoint at = centreOfRow(chooser, row);
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    QTest::mouseDClick(view, Qt::LeftButton, {}, at);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
}

// One text for each column in column order, so a whole row is compared at once and a failure
// prints all its cells.
std::vector<std::string> rowTexts(const PartChooser& chooser, int row) {
    std::vector<std::string> texts;
    for (int column = 0; column < chooser.partModel->columnCount(); ++column) {
        texts.push_back(cellText(chooser, row, column).toStdString());
    }
    return texts;
}

// The answer is scripted first and runs inside choosePart, while the dialog is open. What it sees
// of the open dialog must be checked there or, like wasModal, kept for after the return.
TEST(PartChooserTest, ListsThePartsWithTheSuggestionSelected) {
    vcl::testing::ScriptedUi ui;
    bool wasModal = false;
    ui.expectModal("Choose the melody", [&](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        wasModal = QApplication::activeModalWidget() == &window;
        const QTableView& table = *chooser.partTable;
        const QAbstractItemModel& model = *chooser.partModel;
        // ASSERT leaves only this lambda, not the test. The expected rows below list ten texts
        // each, so another count of columns would make their comparisons pointless.
        ASSERT_EQ(model.columnCount(), 10);
        QStringList headers;
        for (int column = 0; column < model.columnCount(); ++column) {
            headers << model.headerData(column, Qt::Horizontal).toString();
        }
        EXPECT_EQ(headers, QStringList({"Tune", "Track", "Channel", "Notes", "Lowest", "Highest",
                                        "First note", "Where it plays", "Name", "Instrument"}));
        ASSERT_EQ(model.rowCount(), 4);
        // Without the file's contents, where the parts play is not known.
        EXPECT_EQ(rowTexts(chooser, 0),
                  (std::vector<std::string>{"", "1", "2", "32", "C0", "G0", "", "", "Bass",
                                            "Electric Bass (finger)"}));
        // Note names are those of the note list, where key 64 is E2: B-1 is key 35 and F#0 key 42.
        EXPECT_EQ(rowTexts(chooser, 1),
                  (std::vector<std::string>{"percussion", "1", "10", "96", "B-1", "F#0", "", "",
                                            "Bass", "Percussion"}));
        EXPECT_EQ(rowTexts(chooser, 2), (std::vector<std::string>{"suggested", "2", "1", "40", "B2",
                                                                  "A3", "", "", "Tune", "Flute"}));
        EXPECT_EQ(rowTexts(chooser, 3)[0], "");
        // The selected part is an index into the song's parts, and row and index are the same
        // number: tune is 2, the row marked "suggested" above.
        EXPECT_EQ(chooser.selectedPart(), tune);
        EXPECT_EQ(table.currentIndex().row(), static_cast<int>(tune));
        EXPECT_TRUE(chooser.okButton->isDefault());
        EXPECT_TRUE(chooser.okButton->isEnabled());
        // Every column shows its whole text, the Track column room for five digits.
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                EXPECT_GE(table.columnWidth(column),
                          table.fontMetrics().horizontalAdvance(cellText(chooser, row, column)))
                    << "row " << row << ", column " << column;
            }
        }
        // The right edge of each column must lie within the viewport, give or take one pixel, so
        // nobody has to scroll sideways: a column at 700 that is 100 wide needs a viewport of at
        // least 799.
        for (int column = 0; column < model.columnCount(); ++column) {
            EXPECT_LE(table.columnViewportPosition(column) + table.columnWidth(column),
                      table.viewport()->width() + 1)
                << "column " << column;
        }
        EXPECT_GE(table.columnWidth(PartTableModel::TrackColumn),
                  table.fontMetrics().horizontalAdvance("65535"));
        // Comes last because it ends the dialog and lets choosePart return.
        chooser.okButton->click();
    });
    EXPECT_EQ(partOf(choosePart(band)), partOfRow(tune));
    EXPECT_TRUE(wasModal);
}

// The "Phone lengths only" box comes back with the part, as the user left it; without a box,
// the part comes back without phone lengths.
TEST(PartChooserTest, ThePhoneLengthsBoxComesBackWithThePart) {
    // The box starts as the opposite of what the user leaves. With taken true it starts unticked,
    // is ticked, and must come back true, so a dialog that returned its starting state would fail.
    for (const bool taken : {false, true}) {
        vcl::testing::ScriptedUi ui;
        ui.expectModal("Choose the melody", [taken](QDialog& window) {
            PartChooser& chooser = chooserOf(window);
            ASSERT_NE(chooser.phoneLengthsBox, nullptr);
            EXPECT_EQ(chooser.phoneLengthsBox->isChecked(), !taken);
            chooser.phoneLengthsBox->setChecked(taken);
            chooser.okButton->click();
        });
        // Giving a starting state is what makes the box appear, even when that state is false; the
        // call at the end of this test gives none and gets no box.
        const std::optional<PartChoice> choice =
            choosePart(band, nullptr, {nullptr, nullptr, !taken});
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->part, partOfRow(tune));
        EXPECT_EQ(choice->phoneLengths, taken);
    }
    vcl::testing::ScriptedUi ui;
    ui.expectModal("Choose the melody", [](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        EXPECT_EQ(chooser.phoneLengthsBox, nullptr);
        chooser.okButton->click();
    });
    const std::optional<PartChoice> choice = choosePart(band);
    ASSERT_TRUE(choice);
    EXPECT_FALSE(choice->phoneLengths);
}

// A suggestion that another part comes close to is offered as "perhaps"; without one, no row
// says anything but percussion.
TEST(PartChooserTest, TheTuneColumnSaysHowSureTheSuggestionIs) {
    const SongParts close = bandSuggesting(tune, MelodyConfidence::perhaps);
    // The model is asked directly, without a dialog, so no scripted answer is needed.
    const PartTableModel perhaps(close);
    EXPECT_EQ(perhaps.tuneMark(2), "perhaps");
    EXPECT_EQ(perhaps.tuneMark(0), "");
    const SongParts none = bandSuggesting(std::nullopt, MelodyConfidence::perhaps);
    const PartTableModel nothing(none);
    EXPECT_EQ(nothing.tuneMark(1), "percussion");
    // Row 1 is left out because it is the percussion part. Row 2 loses its mark along with the
    // suggestion, though the confidence is still "perhaps".
    for (int row : {0, 2, 3}) {
        EXPECT_EQ(nothing.tuneMark(row), "") << "row " << row;
    }
}

// A name longer than any screen: shortened to its column, whole in its tooltip, and the
// dialog with its buttons within the screen.
TEST(PartChooserTest, ALongNameIsShortenedAndTheDialogFitsTheScreen) {
    SongParts song = band;
    // 2030 characters: 26 before the run of x, 2000 of x and 4 after. The cell keeps the first
    // 256, thus 230 of the x, and adds an ellipsis.
    const std::string longName = "A track name that goes on " + std::string(2000, 'x') + " end";
    song.parts[3].trackName = longName;
    song.parts[3].id.track = 65535;
    vcl::testing::ScriptedUi ui;
    ui.expectModal("Choose the melody", [&](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        // Lets pending layout and resize events run first, so that the sizes measured below are
        // the final ones.
        QApplication::processEvents();
        const QTableView& table = *chooser.partTable;
        const QString whole = QString::fromStdString(longName);
        EXPECT_EQ(cellText(chooser, 3, PartTableModel::NameColumn, Qt::ToolTipRole), whole);
        EXPECT_EQ(cellText(chooser, 3, PartTableModel::NameColumn),
                  whole.left(256) + QChar(0x2026));
        // The name is cut twice: the model stops at 256 characters, and the column is narrower
        // still, so the view shortens the text again at its right end.
        EXPECT_LT(table.columnWidth(PartTableModel::NameColumn),
                  table.fontMetrics().horizontalAdvance(whole.left(256)));
        EXPECT_EQ(table.textElideMode(), Qt::ElideRight);
        EXPECT_GE(table.columnWidth(PartTableModel::TrackColumn),
                  table.fontMetrics().horizontalAdvance("65535"));
        // The available geometry leaves out panels and docks, and the frame geometry counts the
        // title bar and borders, so the whole window has to fit the space really free.
        const QRect screen = window.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(window.frameGeometry())) << window.frameGeometry().width();
        for (const QPushButton* button : {chooser.okButton, chooser.cancelButton}) {
            // A button's own position is relative to its parent, so it is mapped to the desktop
            // before it is compared with the screen.
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(screen.contains(onScreen)) << button->text().toStdString();
        }
        chooser.cancelButton->click();
    });
    EXPECT_EQ(partOf(choosePart(song)), std::nullopt);
}

// What the user does while the chooser is shown, and the part that comes back.
struct ChoiceCase : NamedCase {
    // Each action has to end the dialog itself, by a button, a key, a double click or closing it,
    // since choosePart waits for that.
    std::function<void(PartChooser&)> act;
    // A row of the band, or nothing when the dialog must give no part.
    std::optional<std::size_t> chosen;
};

class ChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceTest, GivesThePartChosen) {
    vcl::testing::ScriptedUi ui;
    ui.expectModal("Choose the melody",
                   [&](QDialog& window) { GetParam().act(chooserOf(window)); });
    EXPECT_EQ(partOf(choosePart(band)), partOfRow(GetParam().chosen));
    // Without this, the cases that expect nothing could pass although the dialog never opened.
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
                       // Up from the suggested row 2 selects row 1, the percussion part: it is
                       // never suggested but can still be chosen.
                       QTest::keyClick(c.partTable, Qt::Key_Up);
                       QTest::keyClick(c.partTable, Qt::Key_Return);
                   },
                   1},
        ChoiceCase{"DoubleClickTakesThatRow", [](PartChooser& c) { doubleClickRow(c, 0); }, 0},
        ChoiceCase{"AnotherRowThenCancelTakesNothing",
                   [](PartChooser& c) {
                       // Selecting a row is not yet choosing it: only a confirmed dialog gives a
                       // part.
                       QTest::mouseClick(c.partTable->viewport(), Qt::LeftButton, {},
                                         centreOfRow(c, 0));
                       c.cancelButton->click();
                   },
                   std::nullopt}),
    CaseName());

// Every part on the percussion channel, say: nothing is suggested, so nothing is taken until
// the user picks a row.
TEST(PartChooserTest, WithoutASuggestionOkWaitsForARow) {
    vcl::testing::ScriptedUi ui;
    ui.expectModal("Choose the melody", [&](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        EXPECT_FALSE(chooser.selectedPart().has_value());
        EXPECT_FALSE(chooser.okButton->isEnabled());
        // With nothing selected Return must not close the dialog, so it has to be still visible
        // afterwards for the click on a row to follow.
        QTest::keyClick(chooser.partTable, Qt::Key_Return);
        EXPECT_TRUE(chooser.isVisible());
        QTest::mouseClick(chooser.partTable->viewport(), Qt::LeftButton, {},
                          centreOfRow(chooser, 1));
        EXPECT_TRUE(chooser.okButton->isEnabled());
        chooser.okButton->click();
    });
    const SongParts unsuggested = bandSuggesting(std::nullopt, MelodyConfidence::perhaps);
    // The band's own ids serve as the expected answer, since only the suggestion was changed in
    // this song.
    EXPECT_EQ(partOf(choosePart(unsuggested)), partOfRow(1));
}

} // namespace
} // namespace ringscribe::test
