// Tests of the main window on a desktop: its title and status bar naming only the list on view,
// the keyboard's focus, Quit, Open Recent, the list's Copy, the boxes standing over the window,
// and what it remembers between runs.
#include "app/ProgramSettings.h"
#include "platform/vcl/ModalUi.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ChooserAnswers.h"
#include "tests/app/Melody.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QItemSelection>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace ringscribe::test {
namespace {

class DesktopWindow : public App {
protected:
    // Opens path through the Open button, the chooser answered by `answer`.
    void openChoosing(const std::string& path, std::function<void(QDialog&)> answer) {
        ui.expectOpenDialog(path);
        ui.expectModal("Choose the melody", std::move(answer));
        Form1->TlBttnOpen->trigger();
        ASSERT_TRUE(ui.done());
    }

    void cancelOpen() {
        ui.expectOpenDialog(std::nullopt);
        Form1->TlBttnOpen->trigger();
        ASSERT_TRUE(ui.done());
    }

    static std::string title() { return Form1->windowTitle().toStdString(); }

    static void showActive() {
        Form1->show();
        Form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    }

    // The texts of Open Recent's items before its separator.
    static std::vector<std::string> recentItems() {
        std::vector<std::string> items;
        for (const QAction* item : Form1->OpenRecent1->actions()) {
            if (item->isSeparator()) {
                break;
            }
            items.push_back(item->text().toStdString());
        }
        return items;
    }
};

const auto rejectChooser = [](QDialog& chooser) { chooser.reject(); };

// A file whose part was never taken is not named, neither after a Cancel of the next Open.
TEST_F(DesktopWindow, TitleAndStatusBarNameOnlyTheListOnView) {
    EXPECT_EQ(title(), "Ringscribe");
    const std::string band = writeFile("band.mid", threeTrackFile());
    openChoosing(band, rejectChooser);
    cancelOpen();
    EXPECT_FALSE(FileLoaded);
    EXPECT_EQ(statusText(), "");
    EXPECT_EQ(title(), "Ringscribe");

    openThroughDialog(writeFile("song.mid", shortMelody()));
    EXPECT_EQ(statusText(), "song.mid - 120 bpm");
    EXPECT_EQ(title(), "song.mid - Ringscribe");

    // The song's list stays on view; so do its names, whatever is cancelled next.
    openChoosing(band, rejectChooser);
    cancelOpen();
    EXPECT_EQ(row(2), "002:  |C2|(1/4)");
    EXPECT_EQ(statusText(), "song.mid - 120 bpm");
    EXPECT_EQ(title(), "song.mid - Ringscribe");

    openChoosing(band, take(2, 1));
    EXPECT_EQ(statusText(), "band.mid - track 2, channel 1 - 120 bpm");
    EXPECT_EQ(title(), "band.mid - Ringscribe");
}

// Whatever held the focus, the arrows move through a new list at once.
TEST_F(DesktopWindow, TheGridTakesTheFocusWithEachNewList) {
    showActive();
    const auto listShown = [](const std::function<void()>& show) {
        Form1->setFocus();
        ASSERT_EQ(Form1->focusWidget(), Form1);
        show();
        EXPECT_EQ(Form1->focusWidget(), Form1->StringGrid1);
    };
    listShown([this] { openThroughDialog(writeFile("song.mid", shortMelody())); });
    Form1->StringGrid1->setRow(1);
    QTest::keyClick(Form1->focusWidget(), Qt::Key_Down);
    EXPECT_EQ(Form1->StringGrid1->Row(), 2);

    listShown([this] { openChoosing(writeFile("three.mid", threeTrackFile()), take(1, 1)); });
    listShown([] { Form1->PhoneLengths1->trigger(); });
}

TEST_F(DesktopWindow, QuitClosesTheWindowAsItsCloseBoxDoes) {
    EXPECT_EQ(Form1->Quit1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(Form1->File1->actions().back(), Form1->Quit1);
    showActive();
    QTest::keySequence(Form1->StringGrid1, Form1->Quit1->shortcut());
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_EQ(driver->openConnections(), 0) << "FormClose closed the device";
}

TEST_F(DesktopWindow, OpenRecentListsTheLastEightFilesOpenedTheLatestFirst) {
    EXPECT_EQ(recentItems(), std::vector<std::string>{});
    EXPECT_FALSE(Form1->ClearRecent1->isEnabled());
    std::vector<std::string> paths;
    for (int i = 1; i <= 9; ++i) {
        paths.push_back(writeFile("song" + std::to_string(i) + ".mid", shortMelody()));
        openThroughDialog(paths.back());
    }
    // A file opened again moves to the top, once.
    openThroughDialog(paths[4]);
    const std::vector<std::string> expected{"&1 " + paths[4], "&2 " + paths[8], "&3 " + paths[7],
                                            "&4 " + paths[6], "&5 " + paths[5], "&6 " + paths[3],
                                            "&7 " + paths[2], "&8 " + paths[1]};
    EXPECT_EQ(recentItems(), expected);

    // Kept for the next run; an item opens its file as Open does.
    restart();
    EXPECT_EQ(recentItems(), expected);
    Form1->OpenRecent1->actions()[2]->trigger();
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(statusText(), "song8.mid - 120 bpm");
    EXPECT_EQ(recentItems().front(), "&1 " + paths[7]);

    // A file gone since says so as Open would, and stays listed until the list is cleared.
    std::filesystem::remove(paths[7]);
    ui.expectError("File not found.");
    Form1->OpenRecent1->actions()[0]->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_FALSE(FileLoaded);
    EXPECT_EQ(recentItems().front(), "&1 " + paths[7]);
    Form1->ClearRecent1->trigger();
    EXPECT_EQ(recentItems(), std::vector<std::string>{});
    restart();
    EXPECT_EQ(recentItems(), std::vector<std::string>{});
}

TEST_F(DesktopWindow, OpenRecentWaitsWhilePlaying) {
    openThroughDialog(writeFile("song.mid", shortMelody()));
    Form1->TlBttnPlay->trigger();
    EXPECT_FALSE(Form1->OpenRecent1->menuAction()->isEnabled());
    Form1->TlBttnStop->trigger();
    EXPECT_TRUE(Form1->OpenRecent1->menuAction()->isEnabled());
}

// The lines pasted are those the saved file holds for the entries, never one cell.
TEST_F(DesktopWindow, CopyPutsTheSelectedEntriesAsTheSavedTextHasThem) {
    openThroughDialog(writeFile("song.mid", shortMelody()));
    const std::string saved = folder.filePath("song.txt");
    ui.expectSaveDialog(saved);
    Form1->TlBttnSave->trigger();
    const std::string text = readFile(saved);
    // Seven heading lines, then entries 1 to 3 and the blank rows up to the 15th.
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start) + 2;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    ASSERT_EQ(lines.size(), 22U);

    showActive();
    vcl::TStringGridView& grid = *Form1->StringGrid1;
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.setText("before");
    // Entries 2 and 3 and a blank row past the list, by a range of cells.
    grid.selectionModel()->select(
        QItemSelection(grid.model()->index(1, 1), grid.model()->index(3, 1)),
        QItemSelectionModel::ClearAndSelect);
    QTest::keySequence(&grid, QKeySequence::Copy);
    EXPECT_EQ(clipboard.text().toStdString(), lines[8] + lines[9]);

    grid.setRow(1);
    Form1->CopyEntries1->trigger();
    EXPECT_EQ(clipboard.text().toStdString(), lines[7]);
    EXPECT_TRUE(grid.actions().contains(Form1->CopyEntries1)) << "in the grid's context menu";
}

TEST_F(DesktopWindow, CopyWithoutAListCopiesNothing) {
    QGuiApplication::clipboard()->setText("before");
    Form1->CopyEntries1->trigger();
    EXPECT_FALSE(Form1->CopyEntries1->isEnabled());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

// Every box of the program goes through the one seam: its boxes belong to the window, or to the
// modal window showing, and open over it.
TEST_F(DesktopWindow, MessageBoxesAndFileDialogsOpenOverTheWindow) {
    Form1->show();
    const auto box = vcl::makeMessageBox(vcl::MessageKind::Information, "Information", "Hello");
    EXPECT_EQ(box->parentWidget(), Form1);
    box->show();
    QApplication::processEvents();
    EXPECT_TRUE(Form1->frameGeometry().contains(box->frameGeometry().center()));
    box->hide();
    EXPECT_EQ(vcl::makeFileDialog(vcl::FileDialogRequest{})->parentWidget(), Form1);

    ui.expectOpenDialog(writeFile("three.mid", threeTrackFile()));
    ui.expectModal("Choose the melody", [](QDialog& chooser) {
        EXPECT_EQ(vcl::makeMessageBox(vcl::MessageKind::Error, "Ringscribe", "No")->parentWidget(),
                  &chooser);
        chooser.reject();
    });
    Form1->TlBttnOpen->trigger();
    EXPECT_TRUE(ui.done());
}

// At its designed place where the screen has room for it; otherwise moved onto the screen as far
// as its size allows (ctest runs this at twice the scale too, where Qt's offscreen screen is 400
// by 300 and the window taller than it).
TEST_F(DesktopWindow, OpensWithinTheAvailableScreen) {
    Form1->show();
    const QRect screen = Form1->screen()->availableGeometry();
    const QRect frame = Form1->frameGeometry();
    EXPECT_TRUE(screen.contains(frame.topLeft()));
    EXPECT_LE(frame.right(), screen.right());
    if (frame.height() <= screen.height()) {
        EXPECT_LE(frame.bottom(), screen.bottom());
    }
}

TEST_F(DesktopWindow, RemembersItsSizeAndPlaceForTheNextRun) {
    Form1->show();
    const QSize size = Form1->size() + QSize(120, 60);
    Form1->resize(size);
    Form1->move(40, 30);
    QApplication::processEvents();
    ASSERT_TRUE(Form1->close());
    restart();
    EXPECT_EQ(Form1->size(), size);
    EXPECT_EQ(Form1->pos(), QPoint(40, 30));
}

// A place remembered on a screen since removed, or a size below the opening size (an older
// layout), comes back on the screen and whole.
TEST_F(DesktopWindow, ARememberedPlaceOffEveryScreenComesBackOnTheScreen) {
    const QSize opening = Form1->size();
    ProgramSettings().setWindowPlace({QPoint(5000, -4000), QSize(10, 10)});
    restart();
    EXPECT_EQ(Form1->size(), opening);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(Form1->pos())) << Form1->pos().x() << "," << Form1->pos().y();
    EXPECT_LE(Form1->pos().x() + Form1->width(), screen.right() + 1);
}

TEST_F(DesktopWindow, OpenAndSaveStartInTheFoldersLastUsedOrTheNearestThatRemains) {
    const std::filesystem::path songs = folder.path() / "songs" / "old";
    std::filesystem::create_directories(songs);
    openThroughDialog(writeFile("songs/old/tune.mid", shortMelody()));
    const std::filesystem::path lists = folder.path() / "lists";
    std::filesystem::create_directories(lists);
    ui.expectSaveDialog((lists / "mine.txt").string());
    Form1->TlBttnSave->trigger();
    ASSERT_TRUE(ui.done());

    restart();
    cancelOpen();
    EXPECT_EQ(ui.fileDialogs().back().initialDir, songs.string());
    Form1->loadMidiFile(writeFile("other.mid", shortMelody()));
    ui.expectSaveDialog(std::nullopt);
    Form1->TlBttnSave->trigger();
    EXPECT_EQ(ui.fileDialogs().back().fileName, (lists / "other.txt").string());

    // Folders removed since: the nearest folder left.
    std::filesystem::remove_all(folder.path() / "songs");
    std::filesystem::remove_all(lists);
    cancelOpen();
    EXPECT_EQ(ui.fileDialogs().back().initialDir, folder.path().string());
    ui.expectSaveDialog(std::nullopt);
    Form1->TlBttnSave->trigger();
    EXPECT_EQ(ui.fileDialogs().back().fileName, folder.filePath("other.txt"));
}

// The lengths of the last list shown are those of the next run's first list, and the chooser's
// box offers them.
TEST_F(DesktopWindow, RemembersThePhoneLengthsChoice) {
    EXPECT_FALSE(Form1->PhoneLengths1->isChecked());
    openThroughDialog(writeFile("song.mid", shortMelody()));
    Form1->PhoneLengths1->trigger();
    ASSERT_TRUE(Form1->PhoneLengths1->isChecked());
    restart();
    EXPECT_TRUE(Form1->PhoneLengths1->isChecked());

    openChoosing(writeFile("three.mid", threeTrackFile()), [](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        EXPECT_TRUE(chooser.phoneLengthsBox->isChecked());
        chooser.phoneLengthsBox->setChecked(false);
        chooser.partTable->selectRow(rowOf(chooser, 1, 1));
        chooser.okButton->click();
    });
    restart();
    EXPECT_FALSE(Form1->PhoneLengths1->isChecked());
    openChoosing(writeFile("three.mid", threeTrackFile()), [](QDialog& window) {
        EXPECT_FALSE(chooserOf(window).phoneLengthsBox->isChecked());
        window.reject();
    });
}

} // namespace
} // namespace ringscribe::test
