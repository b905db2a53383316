// Tests of the main window: its controls, menus, keys and the device it opens.
#include "midi/MidiOut.h"
#include "platform/vcl/Application.h"
#include "tests/app/AppFixture.h"
#include "tests/support/NamedCase.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace ringscribe::test {
namespace {

using Call = winmm::RecordingDriver::Call;
using MainWindow = App;

TEST_F(MainWindow, StartsWithTheHeaderAndFifteenEmptyRows) {
    const auto& cells = Form1->StringGrid1->Cells();
    EXPECT_EQ(cells.ColCount(), 3);
    EXPECT_EQ(cells.RowCount(), 16);
    EXPECT_EQ(row(0), "Nr.|Tone|Length");
    for (int r = 1; r <= 15; ++r) {
        // Three empty cells joined by two bars.
        EXPECT_EQ(row(r), "||") << "row " << r;
    }
    EXPECT_EQ(Form1->StringGrid1->DefaultRowHeight(), 18);
    EXPECT_EQ(Form1->StringGrid1->ColWidth(0), 30);
    EXPECT_EQ(Form1->StringGrid1->ColWidth(1), 50);
    EXPECT_EQ(Form1->StringGrid1->ColWidth(2), 50);
    // The grid's 16 rows include the header, while the model behind the view counts the entries
    // alone, hence 15.
    EXPECT_EQ(Form1->StringGrid1->model()->rowCount(), 15);
    EXPECT_EQ(statusText(), "");
    EXPECT_FALSE(FileLoaded);
    EXPECT_EQ(LastNoteTime, 0);
}

TEST_F(MainWindow, PlaySaveAndPrintAnswerLoadAFileFirst) {
    for (QAction* command :
         {Form1->TlBttnPlay, Form1->TlBttnSave, Form1->Save1, Form1->TlBttnPrint, Form1->Print1}) {
        // Registered anew before each trigger, because every one of the five actions has to give
        // its own message.
        ui.expectMessage("Load a File first");
        command->trigger();
    }
    EXPECT_TRUE(ui.done());
}

// The button is a pointer to member because the table of cases is built before the tests run, when
// there is no form to take it from. The test applies it to the current Form1.
struct ToolButtonRow : NamedCase {
    QAction* TForm1::*button;
    const char* tooltip; // the hint, and the key that gives the same command
    bool enabled;
};

class ToolBarButtons : public App, public ::testing::WithParamInterface<ToolButtonRow> {};

TEST_P(ToolBarButtons, HaveTheirHintImageAndStartState) {
    QAction* button = Form1->*GetParam().button;
    EXPECT_EQ(button->toolTip().toStdString(), GetParam().tooltip);
    EXPECT_EQ(button->isEnabled(), GetParam().enabled);
    // An action whose image is missing yields a null pixmap at this size.
    EXPECT_FALSE(button->icon().pixmap(16, 16).isNull());
    auto* widget = qobject_cast<QToolButton*>(Form1->ToolBar1->widgetForAction(button));
    // Stops here if the tool bar made no tool button for the action, since the checks below use
    // the pointer.
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->size(), QSize(23, 22));
    EXPECT_EQ(widget->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

// Stop alone starts disabled, as nothing is playing yet. Play, Save and Print are enabled even
// without a file, and answer with a message instead.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ToolBarButtons,
    ::testing::Values(
        ToolButtonRow{"Open", &TForm1::TlBttnOpen, "Open a MIDI file (Ctrl+O)", true},
        ToolButtonRow{"Save", &TForm1::TlBttnSave, "Save notes to file (Ctrl+S)", true},
        ToolButtonRow{"Print", &TForm1::TlBttnPrint, "Print notes (Ctrl+P)", true},
        ToolButtonRow{"Play", &TForm1::TlBttnPlay, "Start Playing MIDI (Space)", true},
        ToolButtonRow{"Stop", &TForm1::TlBttnStop, "Stop playing MIDI (Space)", false},
        ToolButtonRow{"Help", &TForm1::TlBttnHelp, "Help (F1)", true}),
    CaseName());

TEST_F(MainWindow, ToolBarOrderHasSeparatorsAfterPrintAndStop) {
    const QList<QAction*> actions = Form1->ToolBar1->actions();
    const QList<QAction*> expected{Form1->TlBttnOpen,  Form1->TlBttnSave, Form1->TlBttnPrint,
                                   Form1->ToolButton6, Form1->TlBttnPlay, Form1->TlBttnStop,
                                   Form1->ToolButton7, Form1->TlBttnHelp};
    // Comparing whole lists catches a wrong order as well as an action added or left out.
    EXPECT_EQ(actions, expected);
    EXPECT_EQ(Form1->ToolBar1->widgetForAction(Form1->ToolButton6)->width(), 8);
    EXPECT_EQ(Form1->ToolBar1->widgetForAction(Form1->ToolButton7)->width(), 8);
}

// The keys are held as kinds and not as key sequences, because the sequences bound to a kind
// differ from desktop to desktop.
struct MenuRow : NamedCase {
    QAction* TForm1::*item;
    const char* caption;
    const char* hint;
    bool image;
    // The desktop's standard keys of these kinds, in this order; the menu shows the first.
    std::vector<QKeySequence::StandardKey> keys;
};

class MenuItems : public App, public ::testing::WithParamInterface<MenuRow> {};

TEST_P(MenuItems, HaveTheirCaptionHintAndImage) {
    QAction* item = Form1->*GetParam().item;
    EXPECT_EQ(item->text().toStdString(), GetParam().caption);
    EXPECT_EQ(item->statusTip().toStdString(), GetParam().hint);
    EXPECT_EQ(!item->icon().isNull(), GetParam().image);
    // Built in the order of the row's kinds, because the item must list its keys in exactly that
    // order. Where Save As has no binding, the list begins with Save's. A row without kinds
    // expects an item without keys.
    QList<QKeySequence> keys;
    for (const QKeySequence::StandardKey kind : GetParam().keys) {
        keys += QKeySequence::keyBindings(kind);
    }
    EXPECT_EQ(item->shortcuts(), keys);
    EXPECT_TRUE(item->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Items, MenuItems,
    ::testing::Values(
        MenuRow{"Open",
                &TForm1::Open1,
                "&Open...",
                "Click here to open a MIDI file",
                true,
                {QKeySequence::Open}},
        // Save As has a standard key on some desktops only; Save's is there everywhere.
        MenuRow{"Save",
                &TForm1::Save1,
                "&Save as...",
                "Click here to save the notes as a text-file",
                true,
                {QKeySequence::SaveAs, QKeySequence::Save}},
        MenuRow{"Print",
                &TForm1::Print1,
                "&Print...",
                "Click here to print the notes",
                true,
                {QKeySequence::Print}},
        MenuRow{"PhoneLengths",
                &TForm1::PhoneLengths1,
                "P&hone lengths only",
                "Click here to list only the lengths your phone offers",
                false,
                {}},
        MenuRow{"SaveRtttl",
                &TForm1::SaveRtttl1,
                "Save as &RTTTL...",
                "Click here to save the melody as RTTTL text for buzzers and ring tones",
                false,
                {}},
        MenuRow{"CopyRtttl",
                &TForm1::CopyRtttl1,
                "Copy as RTTTL",
                "Click here to copy the melody as RTTTL text",
                false,
                {}},
        MenuRow{"HowToUse",
                &TForm1::Help2,
                "How to &use...",
                "Click here to learn how to use Ringscribe",
                false,
                {QKeySequence::HelpContents}},
        MenuRow{"About",
                &TForm1::About1,
                "&About...",
                "Click here to learn more about this program",
                false,
                {}}),
    CaseName());

// The key each menu item shows reaches its command while the main window is active, whichever
// of its controls has the focus.
TEST_F(MainWindow, TheKeysTheMenusShowGiveTheirCommands) {
    Form1->show();
    Form1->activateWindow();
    // The shortcuts work only in the active window, so without activation every check below would
    // fail for an unrelated reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    QWidget* grid = Form1->StringGrid1;
    for (QAction* item : {Form1->Open1, Form1->Save1, Form1->Print1, Form1->Help2}) {
        // An empty shortcut would send no key at all, and the failure further down would not tell
        // why.
        ASSERT_FALSE(item->shortcut().isEmpty()) << item->text().toStdString();
    }
    // The dialog gives no file, so nothing is loaded and the Save and Print keys below still
    // answer "Load a File first".
    ui.expectOpenDialog(std::nullopt);
    // The key goes to the grid and not to the form, which shows that a focused control does not
    // swallow it.
    QTest::keySequence(grid, Form1->Open1->shortcut());
    EXPECT_TRUE(ui.done()) << "Open";
    ui.expectMessage("Load a File first");
    QTest::keySequence(grid, Form1->Save1->shortcut());
    EXPECT_TRUE(ui.done()) << "Save as";
    ui.expectMessage("Load a File first");
    QTest::keySequence(grid, Form1->Print1->shortcut());
    EXPECT_TRUE(ui.done()) << "Print";
    // Comes last because the window it opens can take the activation that the other keys depend
    // on.
    QTest::keySequence(grid, Form1->Help2->shortcut());
    EXPECT_TRUE(AboutBox1->isVisible()) << "How to use";
}

TEST_F(MainWindow, OneKeyStartsAndStopsPlayback) {
    // Two notes of 480 ticks each, one straight after the other: the first fills ticks 0 to 480,
    // the second 480 to 960.
    openThroughDialog(writeFile("scale.mid", SmfBuilder()
                                                 .header(0, 1, 480)
                                                 .track(TrackBody()
                                                            .noteOn(0, 0, 60)
                                                            .noteOff(480, 0, 60)
                                                            .noteOn(0, 0, 62)
                                                            .noteOff(480, 0, 62)
                                                            .endOfTrack())
                                                 .bytes()));
    // Without a file the space bar would bring up a message instead of starting playback.
    ASSERT_TRUE(FileLoaded);
    Form1->show();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->StringGrid1->setFocus();

    QTest::keyClick(Form1->StringGrid1, Qt::Key_Space);
    EXPECT_TRUE(Form1->MidiFile1->isPlaying());
    EXPECT_TRUE(Form1->TlBttnStop->isEnabled());
    // The same key now stops, and Play is enabled again, so the key and the buttons share one
    // state.
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Space);
    EXPECT_FALSE(Form1->MidiFile1->isPlaying());
    EXPECT_TRUE(Form1->TlBttnPlay->isEnabled());
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Space);
    EXPECT_TRUE(Form1->MidiFile1->isPlaying()) << "and starts it again";
    Form1->TlBttnStop->trigger();

    // Shift+Space plays from the selected entry: D2, at tick 480.
    Form1->StringGrid1->setRow(2);
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_TRUE(Form1->MidiFile1->isPlaying());
    // No firing has run yet, or only a few: from the start it would lie short of D2.
    EXPECT_GE(Form1->MidiFile1->playPosition(), 480);
    // 960 is the tick where D2 ends, so the position lies within the selected note and not beyond
    // it.
    EXPECT_LT(Form1->MidiFile1->playPosition(), 960);
    Form1->TlBttnStop->trigger();
    EXPECT_TRUE(ui.boxes().empty());
}

// A melody of the given number of notes, one track.
Bytes melodyOf(int notes) {
    TrackBody melody;
    for (int note = 0; note < notes; ++note) {
        // The remainder keeps the pitches within one octave, 60 to 71, however long the melody:
        // note 13 gets 61. At 480 ticks to the quarter, 240 make an eighth.
        melody.noteOn(0, 0, 60 + note % 12).noteOff(240, 0, 60 + note % 12);
    }
    return SmfBuilder().header(0, 1, 480).track(melody.endOfTrack()).bytes();
}

TEST_F(MainWindow, AnotherFileIsShownFromItsFirstEntry) {
    Form1->show();
    openThroughDialog(writeFile("long.mid", melodyOf(300)));
    vcl::TStringGridView* grid = Form1->StringGrid1;
    // Lets the grid take in the new entries first, so that scrolling to the bottom works with the
    // full range.
    QApplication::processEvents();
    grid->scrollToBottom();
    // Moves the current entry far down as well, since it could pull the view along just as the
    // scroll position could.
    grid->setCurrentIndex(grid->model()->index(290, 0));
    // A precondition: if the grid had never scrolled, finding it at 0 at the end would prove
    // nothing.
    ASSERT_GT(grid->verticalScrollBar()->value(), 250);

    // With 200 entries the second melody is shorter but still far longer than the view: 290 pixels
    // hold about 16 rows of 18. The scroll bar is therefore at 0 because it was reset, not for
    // want of range.
    openThroughDialog(writeFile("other.mid", melodyOf(200)));
    QApplication::processEvents();
    EXPECT_EQ(row(1), "001:  |C2|(1/8)");
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
    // Model rows start at entry 1, so row 0 here is the first entry and not the header.
    EXPECT_EQ(grid->rowAt(0), 0) << "entry 1 is the top row in view";
}

TEST_F(MainWindow, MenuBarHoldsFileAndHelpOnly) {
    const QList<QAction*> menus = Form1->MainMenu1->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[0]->statusTip(), "File Options");
    EXPECT_EQ(menus[1]->text(), "&Help");
    EXPECT_EQ(menus[1]->statusTip(), "Click here for help on Ringscribe");
    QList<QAction*> file = Form1->File1->actions();
    // Asserted first because the separator is reached by its index.
    ASSERT_EQ(file.size(), 16);
    EXPECT_TRUE(file[14]->isSeparator());
    // Taken out of this copy of the list only, so that the other 15 entries can be compared with
    // the form's named actions. It stood right before Quit.
    file.removeAt(14);
    EXPECT_EQ(file,
              (QList<QAction*>{Form1->Open1, Form1->OpenRecent1->menuAction(), Form1->ChooseMelody1,
                               Form1->Section1, Form1->Save1, Form1->Print1, Form1->PhoneLengths1,
                               Form1->SaveRtttl1, Form1->CopyRtttl1, Form1->ExportRingTone1,
                               Form1->PrintPreview1, Form1->ExportPdf1, Form1->PlayFromEntry1,
                               Form1->PlayMelody1, Form1->Quit1}));
    EXPECT_EQ(Form1->Help1->actions(), (QList<QAction*>{Form1->Help2, Form1->About1}));
}

TEST_F(MainWindow, MenuHintsNeverReachTheStatusBar) {
    Form1->show();
    Form1->StatusBar1->setSimpleText("tune.mid");
    // Sends the same status tip event as pointing at the item does. A QMainWindow would by default
    // show such a text in its status bar, in place of the file name.
    Form1->Open1->showStatusText(Form1);
    Form1->File1->menuAction()->showStatusText(Form1);
    EXPECT_EQ(Form1->StatusBar1->shownText(), "tune.mid");
}

TEST_F(MainWindow, OpensAtItsDesignedSizeAndPlace) {
    EXPECT_EQ(Form1->windowTitle(), "Ringscribe");
    // The size of the central widget, so the menu bar's height does not count.
    EXPECT_EQ(Form1->centralWidget()->size(), QSize(176, 359));
    // The position of its frame; the offscreen platform draws none.
    EXPECT_EQ(Form1->pos(), QPoint(403, 215));
    Form1->show();
    EXPECT_FALSE(Form1->windowIcon().isNull());
    EXPECT_EQ(Form1->StringGrid1->geometry(), QRect(11, 11, 154, 290));
    EXPECT_EQ(Form1->StatusBar1->geometry(), QRect(0, 340, 176, 19));
    EXPECT_EQ(Form1->StringGrid1->Hint(), "The notes to program into your SIEMENS");
    EXPECT_EQ(Form1->font().pixelSize(), 11);
    EXPECT_TRUE(vcl::Application().ShowHint());
}

// A status text such as "song.mid - track 11, channel 7" needs more than the opening width.
TEST_F(MainWindow, GrowsItsListAndStatusBarWithTheWindowAndNeverShrinksBelowItsOpeningSize) {
    Form1->show();
    const QSize opening = Form1->size();
    Form1->resize(opening + QSize(200, 150));
    // Lets pending layout work finish before the geometry is read.
    QCoreApplication::processEvents();
    // The window's 200 by 150 extra pixels all go to the list: 154 + 200 = 354 and 290 + 150 =
    // 440. The status bar takes the 200 in width, keeps its height of 19 and moves down from 340
    // to 490.
    EXPECT_EQ(Form1->StringGrid1->geometry(), QRect(11, 11, 354, 440));
    EXPECT_EQ(Form1->StatusBar1->geometry(), QRect(0, 490, 376, 19));

    Form1->resize(opening - QSize(50, 50));
    // A resize below the minimum size is held at that minimum, so equality shows that the minimum
    // is the opening size itself.
    EXPECT_EQ(Form1->size(), opening);
}

TEST_F(MainWindow, OpensTheMidiMapperWhenCreatedAndClosesItWhenClosed) {
    EXPECT_EQ(Form1->MidiOutput1->DeviceID(), -1);
    // Checked before the window is shown: the connection belongs to creating the form, not to
    // showing it.
    EXPECT_EQ(driver->openConnections(), 1);
    Form1->show();
    EXPECT_TRUE(Form1->close());
    EXPECT_EQ(driver->openConnections(), 0);
    // Exactly one call, so the device is not closed a second time along the way.
    EXPECT_EQ(driver->callCount(Call::Close), 1);
}

TEST_F(MainWindow, AMapperThatCannotOpenIsNotReported) {
    // The failure is set up before the restart because the device is opened while the form is
    // being created.
    driver->failCall(Call::Open, winmm::MMSYSERR_ALLOCATED);
    restart();
    EXPECT_EQ(driver->openConnections(), 0);
    EXPECT_EQ(Form1->MidiOutput1->portState(), TPortState::closed);
    // Unlike the failing selection in the next test, a failing open stays silent, and only the
    // port state tells of it.
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(MainWindow, AFailingDeviceSelectionIsShownOnceAndTheWindowIsBuiltAnyway) {
    driver->failCall(Call::Caps, winmm::MMSYSERR_NODRIVER);
    // Must be registered before the restart, during which the error is shown.
    ui.expectError(vcl::errorDisplayText(TMidiOutput::ResultText(winmm::MMSYSERR_NODRIVER)));
    restart();
    EXPECT_TRUE(ui.done());
    // Steps before the device selection were done; the device stays closed.
    EXPECT_EQ(row(0), "Nr.|Tone|Length");
    EXPECT_FALSE(FileLoaded);
    EXPECT_EQ(Form1->MidiOutput1->portState(), TPortState::closed);
}

TEST_F(MainWindow, ACloseTheDriverRefusesIsShownAndTheWindowStaysOpen) {
    Form1->show();
    driver->failCall(Call::Close, winmm::MMSYSERR_ERROR);
    ui.expectError(vcl::errorDisplayText(TMidiOutput::ResultText(winmm::MMSYSERR_ERROR)));
    // The refused close has to leave the window usable, so that the user can try again.
    EXPECT_FALSE(Form1->close());
    EXPECT_TRUE(Form1->isVisible());
    // Lifts the failure. The second attempt then closes both the window and the connection, which
    // shows that the refused one left nothing half done to block it.
    driver->failCall(Call::Close, winmm::MMSYSERR_NOERROR);
    EXPECT_TRUE(Form1->close());
    EXPECT_EQ(driver->openConnections(), 0);
}

} // namespace
} // namespace ringscribe::test
