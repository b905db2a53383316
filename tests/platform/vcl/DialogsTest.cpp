// Tests of the open and save file dialogs.
#include "platform/vcl/Dialogs.h"

#include "tests/platform/vcl/ScriptedUi.h"
#include "tests/support/NamedCase.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using vcl::FileDialogKind;
using vcl::FileFilter;
using vcl::testing::ScriptedUi;

// Descriptions and patterns alternate between the bars, so these four pieces make two file types.
constexpr const char* midiFilter = "MIDI files (*.mid)|*.mid|All files (*.*)|*.*";

TEST(FileDialog, SplitsItsFilterIntoFileTypes) {
    vcl::TOpenDialog dialog(nullptr);
    dialog.setFilter(midiFilter);
    const std::vector<FileFilter> expected{{"MIDI files (*.mid)", "*.mid"},
                                           {"All files (*.*)", "*.*"}};
    EXPECT_EQ(dialog.filters(), expected);
    // A trailing description without patterns offers nothing.
    dialog.setFilter("Text files (*.txt)|*.txt|Broken");
    EXPECT_EQ(dialog.filters().size(), 1U);
    dialog.setFilter("");
    EXPECT_TRUE(dialog.filters().empty());
}

// The filter takes a nested pair of braces, description first and patterns second; qt is the
// single string expected from them.
struct NameFilterCase : ringscribe::test::NamedCase {
    FileFilter filter;
    const char* qt;
};

class QtNameFilter : public ::testing::TestWithParam<NameFilterCase> {};

// Qt reads the patterns from the parentheses at the end of the text. A description that already
// shows its patterns is therefore not given them twice, while "Songs" with "*.mid;*.midi" gains
// "(*.mid *.midi)", the semicolon turned into a space.
TEST_P(QtNameFilter, ShowsTheDescriptionWithPatternsQtUnderstands) {
    EXPECT_EQ(vcl::qtNameFilter(GetParam().filter), GetParam().qt);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, QtNameFilter,
    ::testing::Values(NameFilterCase{"Midi", {"MIDI files (*.mid)", "*.mid"}, "MIDI files (*.mid)"},
                      // "*.*" would hide every file without a dot in its name.
                      NameFilterCase{"AllFiles", {"All files (*.*)", "*.*"}, "All files (*)"},
                      NameFilterCase{
                          "SeveralPatterns", {"Songs", "*.mid;*.midi"}, "Songs (*.mid *.midi)"}),
    ringscribe::test::CaseName());

// Three runs in a row: cancelled, confirmed, cancelled. An empty optional plays the user who
// cancels, which makes Execute return false and leaves FileName alone.
TEST(FileDialog, KeepsTheLastConfirmedNameAndOpensWithIt) {
    ScriptedUi ui;
    vcl::TOpenDialog dialog(nullptr);
    EXPECT_EQ(dialog.FileName(), "");

    ui.expectOpenDialog(std::nullopt);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "");

    ui.expectOpenDialog("/music/first.mid");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "/music/first.mid");

    ui.expectOpenDialog(std::nullopt);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "/music/first.mid");

    // The third request carries the name confirmed in the second, which shows that the dialog
    // hands its kept name on when it opens again.
    ASSERT_EQ(ui.fileDialogs().size(), 3U);
    EXPECT_EQ(ui.fileDialogs()[0].fileName, "");
    EXPECT_EQ(ui.fileDialogs()[2].fileName, "/music/first.mid");
    EXPECT_EQ(ui.fileDialogs()[2].kind, FileDialogKind::Open);
}

// Gives each test a temporary folder with one small file in it, so that real Qt dialogs have
// something to find; the folder is removed with the fixture.
class QtFileDialog : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        existing = folder.filePath("tune.mid").toStdString();
        std::ofstream(existing) << "MThd";
    }

    // Goes through TOpenDialog instead of filling in a request by hand, so the tests also cover
    // how filter, options and name are carried over. The request is returned by value and outlives
    // the dialog.
    vcl::FileDialogRequest openRequest() const {
        vcl::TOpenDialog dialog(nullptr);
        dialog.setFilter(midiFilter);
        dialog.setOptions(vcl::ofHideReadOnly | vcl::ofPathMustExist | vcl::ofFileMustExist |
                          vcl::ofEnableSizing);
        dialog.setFileName(existing);
        return dialog.request();
    }

    QTemporaryDir folder;
    std::string existing;
};

TEST_F(QtFileDialog, OpenDialogAsksForAnExistingFileOfTheFirstType) {
    const auto dialog = vcl::makeFileDialog(openRequest());
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"MIDI files (*.mid)", "All files (*)"}));
    EXPECT_EQ(dialog->selectedNameFilter(), "MIDI files (*.mid)");
    EXPECT_EQ(dialog->windowTitle(), "Open");
    EXPECT_TRUE(dialog->isSizeGripEnabled());
    // Only the file name was set, so the starting folder comes from its path. Both sides are made
    // canonical because the temporary folder may be reached through a symbolic link.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
}

// Qt asks before overwriting unless told not to, so its option is the reverse of
// ofOverwritePrompt: set when the flag is absent, clear when it is given.
TEST_F(QtFileDialog, SaveDialogReplacesFilesWithoutAsking) {
    vcl::TSaveDialog save(nullptr);
    save.setFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*");
    save.setOptions(vcl::ofHideReadOnly | vcl::ofEnableSizing);
    const auto dialog = vcl::makeFileDialog(save.request());
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->windowTitle(), "Save As");
    save.setOptions(vcl::ofOverwritePrompt);
    EXPECT_FALSE(
        vcl::makeFileDialog(save.request())->testOption(QFileDialog::DontConfirmOverwrite));
}

// Picks a name in the open dialog that is showing and confirms it, as a user would.
void typeIntoOpenDialog(const QString& name) {
    // A failed assertion returns from this helper only, not from the test, so callers must still
    // cope with a dialog that is not there.
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(name);
    // QFileDialog makes accept protected, but as a slot it can still be invoked by name.
    QMetaObject::invokeMethod(dialog, "accept");
}

// fileDialog blocks, so the user's part is queued beforehand and runs inside the dialog's own
// loop. Confirming the missing name opens Qt's warning, whose nested loop fires the inner timer;
// that notes the text and closes the box. Only then does the confirmation return, with the dialog
// still open.
TEST_F(QtFileDialog, TheRealOpenDialogRefusesAFileThatDoesNotExist) {
    vcl::QtModalUi real;
    QString warning;
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        // Qt tells the user in a box of its own, and the dialog stays open.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                warning = box->text();
                box->reject();
            }
        });
        typeIntoOpenDialog(folder.filePath("missing.mid"));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        stillOpen = dialog != nullptr && dialog->isVisible();
        // Without this the dialog would stay open and the test would never return; rejecting it
        // also produces the empty answer checked below.
        if (dialog != nullptr) {
            dialog->reject();
        }
    });
    EXPECT_EQ(real.fileDialog(openRequest()), std::nullopt);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(warning.contains("missing.mid")) << warning.toStdString();
}

TEST_F(QtFileDialog, TheRealOpenDialogAnswersTheConfirmedFullPath) {
    vcl::QtModalUi real;
    QTimer::singleShot(0, [&] { typeIntoOpenDialog(QString::fromStdString(existing)); });
    const auto answer = real.fileDialog(openRequest());
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(QFileInfo(QString::fromStdString(*answer)).canonicalFilePath(),
              QFileInfo(QString::fromStdString(existing)).canonicalFilePath());
}

// Pairs a kind of message with the icon Qt should show for it; the leading string names the case.
struct BoxCase : ringscribe::test::NamedCase {
    vcl::MessageKind kind;
    QMessageBox::Icon icon;
    const char* caption; // the one the program gives boxes of this kind
};

class QtMessageBox : public ::testing::TestWithParam<BoxCase> {};

// The caption passed is the same for every kind, so the title is shown to come from the argument
// and not from the kind.
TEST_P(QtMessageBox, HasItsIconCaptionAndOneOkButton) {
    const auto box = vcl::makeMessageBox(GetParam().kind, "Ringscribe", "<b>a.mid</b>");
    EXPECT_EQ(box->icon(), GetParam().icon);
    EXPECT_EQ(box->windowTitle(), "Ringscribe");
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    // Shown as written, never as markup.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), "<b>a.mid</b>");
}

// The shortest message leaves the title bar room for the whole caption, set bold in the
// desktop's face, beside a window icon and three boxes of 24 pixels.
TEST_P(QtMessageBox, IsWideEnoughToShowItsCaption) {
    const auto box = vcl::makeMessageBox(GetParam().kind, GetParam().caption, "Load a File first");
    // Qt settles a message box's size when it is shown, so the width means nothing before this.
    box->show();
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    // With a caption 100 pixels wide, the box must measure between 196 (four times 24 more) and
    // 300 pixels.
    const int caption = QFontMetrics(titleFont).horizontalAdvance(GetParam().caption);
    EXPECT_GE(box->width(), caption + 4 * 24) << "box " << box->width() << ", caption " << caption;
    EXPECT_LE(box->width(), caption + 200) << "no wider than it needs";
}

INSTANTIATE_TEST_SUITE_P(Kinds, QtMessageBox,
                         ::testing::Values(BoxCase{"Plain", vcl::MessageKind::Plain,
                                                   QMessageBox::NoIcon, "Ringscribe"},
                                           BoxCase{"Information", vcl::MessageKind::Information,
                                                   QMessageBox::Information, "Information"},
                                           BoxCase{"Error", vcl::MessageKind::Error,
                                                   QMessageBox::Critical, "Ringscribe"}),
                         ringscribe::test::CaseName());

} // namespace
