// Where each part of the chooser plays: the time of its first note and its strip of notes over
// the song, and where the dialog itself stands beside the main window.
#include "app/BesideWindow.h"
#include "app/PartChooser.h"
#include "app/PartTableModel.h"
#include "tests/app/ChooserAnswers.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/platform/vcl/ScriptedUi.h"
#include "tests/support/NamedCase.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <gtest/gtest.h>

namespace ringscribe::test {
namespace {

// A song of 80 quarters at 60 beats a minute, 480 ticks a quarter: a tempo track to the end,
// a tune that rises from C4 at the start to C5 halfway, and a bass that enters at 75 s.
SmfContents risingSong() {
    SmfContents song;
    // A quarter lasts 1,000,000 microseconds, so 480 ticks are one second. Each time counts from
    // the event before it: the low note ends at 1 s and the high one follows 39 s later, at 40 s.
    // The bass ends at 76 s, and the tempo track's end at tick 38400 carries the song on to 80 s.
    decodeSmfBytes(SmfBuilder()
                       .header(1, 3, 480)
                       .track(TrackBody().tempo(0, 1000000).endOfTrack(80 * 480))
                       .track(TrackBody()
                                  .noteOn(0, 0, 72)
                                  .noteOff(480, 0, 72)
                                  .noteOn(39 * 480, 0, 84)
                                  .noteOff(480, 0, 84)
                                  .endOfTrack())
                       .track(TrackBody().noteOn(75 * 480, 1, 43).noteOff(480, 1, 43).endOfTrack())
                       .bytes(),
                   song);
    return song;
}

TEST(ChooserPlaces, EachRowShowsItsFirstNoteAndWhereItPlays) {
    // Kept in a variable for the whole test, because choosePart() is handed a pointer to it.
    const SmfContents contents = risingSong();
    const SongParts song = songParts(contents);
    // The tempo track has no notes and makes no part, which leaves the tune in row 0 and the bass
    // in row 1.
    ASSERT_EQ(song.parts.size(), 2U);
    vcl::testing::ScriptedUi ui;
    ui.expectModal("Choose the melody", [&](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        const PartTableModel& model = *chooser.partModel;
        EXPECT_EQ(model.index(0, PartTableModel::FirstNoteColumn).data().toString(), "0:00");
        EXPECT_EQ(model.index(1, PartTableModel::FirstNoteColumn).data().toString(), "1:15");

        // The tune's strip drawn alone: its low note at the left foot, its high note halfway
        // across at the top, nothing after.
        QAbstractItemDelegate* delegate =
            chooser.partTable->itemDelegateForColumn(PartTableModel::StripColumn);
        ASSERT_NE(delegate, nullptr);
        QImage image(130, 24, QImage::Format_RGB32);
        // A new QImage has undefined pixels, and some might match the ink.
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.initFrom(chooser.partTable);
        // Set after initFrom(), which fills in the table's own rectangle.
        option.rect = image.rect();
        option.state &= ~QStyle::State_Selected;
        {
            // The inner block ends the painter before the image's pixels are read.
            QPainter painter(&image);
            delegate->paint(&painter, option, model.index(0, PartTableModel::StripColumn));
        }
        // Only pixels of exactly this colour count as ink; blended edges do not.
        const QRgb ink = option.palette.color(QPalette::Text).rgb();
        // Starts null: uniting a null QRect with a pixel gives that pixel, and each later one
        // widens it to the bounds of the ink.
        QRect inked;
        QRect inkedRightHalf;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == ink) {
                    inked |= QRect(x, y, 1, 1);
                    // The middle is 65, so columns 70 to 129 have to stay blank. One second of 80
                    // is under two of the 130 pixels, so the high note ends well before them.
                    if (x > image.width() / 2 + 4) {
                        inkedRightHalf |= QRect(x, y, 1, 1);
                    }
                }
            }
        }
        ASSERT_FALSE(inked.isEmpty());
        EXPECT_TRUE(inkedRightHalf.isEmpty()) << inkedRightHalf.left();
        auto inkAt = [&](int x, int y) { return image.pixel(x, y) == ink; };
        const int left = inked.left();
        const int middle = image.width() / 2;
        EXPECT_LT(left, 8);
        EXPECT_TRUE(inkAt(left, inked.bottom()));
        EXPECT_FALSE(inkAt(left, inked.top()));
        bool highInTheMiddle = false;
        // Looks at columns 61 to 69. One with ink at the top is enough, as the note is narrower
        // than that span, but none may have ink at the foot.
        for (int x = middle - 4; x <= middle + 4; ++x) {
            highInTheMiddle = highInTheMiddle || inkAt(x, inked.top());
            EXPECT_FALSE(inkAt(x, inked.bottom())) << x;
        }
        EXPECT_TRUE(highInTheMiddle);
        chooser.cancelButton->click();
    });
    EXPECT_EQ(partOf(choosePart(song, nullptr, {&contents})), std::nullopt);
}

struct BesideCase : NamedCase {
    QRect window;
    QSize dialog;
    QRect screen;
    // The dialog's top left corner, in the same coordinates as `screen`.
    QPoint expected;
};

class BesideWindow : public testing::TestWithParam<BesideCase> {};

TEST_P(BesideWindow, StandsBesideTheWindowWithinTheScreen) {
    const BesideCase& row = GetParam();
    EXPECT_EQ(besideWindow(row.window, row.dialog, row.screen), row.expected);
}

const QRect screen(0, 0, 1000, 800);

// The right side is tried first: 100 + 300 puts the dialog at 400, and a width of 600 still fits,
// ending exactly at 1000. From 500 + 300 a width of 400 would reach 1200, so it goes left to 500 -
// 400 = 100. A foot at 600 + 300 = 900 is past 800, so the top rises to 500.
INSTANTIATE_TEST_SUITE_P(
    Places, BesideWindow,
    testing::Values(
        BesideCase{"RightWhereThereIsRoom", {100, 100, 300, 200}, {400, 300}, screen, {400, 100}},
        BesideCase{"RightUpToTheScreensEdge", {100, 100, 300, 200}, {600, 300}, screen, {400, 100}},
        BesideCase{
            "LeftWhereTheRightHasNoRoom", {500, 100, 300, 200}, {400, 300}, screen, {100, 100}},
        BesideCase{"WithinTheScreenWhereNeitherSideHasRoom",
                   {300, 100, 400, 200},
                   {400, 300},
                   screen,
                   {0, 100}},
        BesideCase{
            "RaisedToKeepItsFootOnTheScreen", {100, 600, 200, 150}, {400, 300}, screen, {300, 500}},
        BesideCase{"TopLeftOnTheScreenWhenLargerThanIt",
                   {100, 100, 200, 150},
                   {1200, 900},
                   screen,
                   {0, 0}},
        BesideCase{
            "OnASecondScreen", {1100, 50, 200, 100}, {300, 200}, {1000, 0, 1000, 800}, {1300, 50}}),
    CaseName());

// The main window where a window stands: the chooser opens beside it, leaving it in view.
TEST(ChooserPlaces, TheDialogOpensBesideItsWindow) {
    QWidget mainWindow;
    // Small and near the corner, to leave the dialog room beside it.
    mainWindow.setGeometry(10, 10, 60, 100);
    mainWindow.show();
    const SongParts song = songParts(risingSong());
    vcl::testing::ScriptedUi ui;
    ui.expectModal("Choose the melody", [&](QDialog& window) {
        // Frame geometry takes in the title bar and borders, so these may not overlap either.
        const QRect dialog = window.frameGeometry();
        EXPECT_FALSE(dialog.intersects(mainWindow.frameGeometry()))
            << dialog.x() << "," << dialog.y() << " " << dialog.width() << "x" << dialog.height();
        EXPECT_TRUE(window.screen()->availableGeometry().contains(dialog));
        window.reject();
    });
    EXPECT_EQ(partOf(choosePart(song, &mainWindow)), std::nullopt);
}

} // namespace
} // namespace ringscribe::test
