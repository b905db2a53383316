// "Save as RTTTL..." and "Copy as RTTTL" of the File menu: the text of the converted track,
// where it goes, what is told about it, and when there is none.
#include "notelist/Rtttl.h"
#include "tests/app/AppFixture.h"
#include "tests/app/Melody.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace ringscribe::test {
namespace {

const std::string twoTrackText = "TwoTunes:d=4,o=4,b=100:c,d";

// C2, C4 and C9 as eighths at 90 beats a minute: the whole tune moves up two octaves, and C9
// (C11 then) moves alone.
Bytes movedNotesFile() {
    return SmfBuilder()
        .header(0, 1, 96)
        .track(TrackBody()
                   .tempo(0, 666667)
                   .noteOn(0, 0, 36)
                   .noteOff(48, 0, 36)
                   .noteOn(0, 0, 60)
                   .noteOff(48, 0, 60)
                   .noteOn(0, 0, 120)
                   .noteOff(48, 0, 120)
                   .endOfTrack())
        .bytes();
}

const std::string movedText = "low:d=8,o=4,b=90:c,c6,c7";

std::string clipboardText() {
    return QGuiApplication::clipboard()->text().toStdString();
}

class RtttlCommands : public App {
protected:
    void SetUp() override {
        App::SetUp();
        QGuiApplication::clipboard()->setText("before");
    }

    // The first track the tempo, 100 beats a minute, without notes; the second (the melody)
    // C4 and D4, quarters that end a tick early.
    std::string openTwoTrackFile() {
        const std::string path =
            writeFile("Two Tunes!.mid", twoTrackFile(tempoAlone(600000), earlyEndingQuarters()));
        openThroughDialog(path);
        return path;
    }

    std::vector<std::string> folderFiles() const {
        std::vector<std::string> names;
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) {
            names.push_back(name.toStdString());
        }
        return names;
    }
};

// A dialog of its own, proposing a name that is not the saved note list's, so that one click
// never replaces that list.
TEST_F(RtttlCommands, SaveProposesAnRtttlNameInADialogOfItsOwnAndWritesOneLine) {
    openTwoTrackFile();
    const std::string rtttlPath = folder.filePath("Two Tunes!.rtttl");
    ui.expectSaveDialog(rtttlPath);
    Form1->SaveRtttl1->trigger();
    ASSERT_TRUE(ui.done());
    const vcl::FileDialogRequest& dialog = ui.fileDialogs().back();
    EXPECT_EQ(dialog.kind, vcl::FileDialogKind::Save);
    EXPECT_EQ(dialog.title, "Save as RTTTL");
    EXPECT_EQ(dialog.fileName, rtttlPath);
    ASSERT_FALSE(dialog.filters.empty());
    EXPECT_EQ(dialog.filters[0], (vcl::FileFilter{"RTTTL (*.rtttl *.txt)", "*.rtttl;*.txt"}));
    EXPECT_EQ(dialog.filterIndex, 1);
    EXPECT_EQ(test::readFile(rtttlPath), twoTrackText + "\n");
    // The note list shown stays the standard one.
    EXPECT_EQ(row(2), "002:  |p|(1/1920)");
}

TEST_F(RtttlCommands, SaveReplacesAnExistingFile) {
    openTwoTrackFile();
    const std::string textPath = folder.filePath("tune.txt");
    {
        QFile old(QString::fromStdString(textPath));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(std::string(200, 'x').c_str());
    }
    ui.expectSaveDialog(textPath);
    Form1->SaveRtttl1->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(test::readFile(textPath), twoTrackText + "\n");
}

TEST_F(RtttlCommands, SaveCancelledWritesNothing) {
    openTwoTrackFile();
    ui.expectSaveDialog(std::nullopt);
    Form1->SaveRtttl1->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(folderFiles(), std::vector<std::string>{"Two Tunes!.mid"});
}

TEST_F(RtttlCommands, FailedSaveReachesTheErrorDisplayAndLeavesNoFile) {
    const std::string path = openTwoTrackFile();
    ui.expectSaveDialog(path + "/tune.txt");
    ui.expectError("Path not found.");
    Form1->SaveRtttl1->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(folderFiles(), std::vector<std::string>{"Two Tunes!.mid"});
}

TEST_F(RtttlCommands, CopyPutsTheLineOnTheClipboard) {
    openTwoTrackFile();
    Form1->CopyRtttl1->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(clipboardText(), twoTrackText);
}

TEST_F(RtttlCommands, TextIsThePhoneListWhicheverListIsShown) {
    openTwoTrackFile();
    Form1->PhoneLengths1->trigger();
    ASSERT_EQ(row(2), "002:  |D2|(1/4)");
    Form1->CopyRtttl1->trigger();
    EXPECT_EQ(clipboardText(), twoTrackText);
}

TEST_F(RtttlCommands, NotesMovedByOctavesAreToldAfterSavingAndAfterCopying) {
    const std::string path = writeFile("low.mid", movedNotesFile());
    openThroughDialog(path);
    const std::string told =
        "1 note was moved by whole octaves into octaves 4 to 7, which RTTTL players play";
    const std::string textPath = folder.filePath("low.txt");
    ui.expectSaveDialog(textPath);
    ui.expectInformation(told);
    Form1->SaveRtttl1->trigger();
    ASSERT_TRUE(ui.done());
    EXPECT_EQ(test::readFile(textPath), movedText + "\n");

    ui.expectInformation(told);
    Form1->CopyRtttl1->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(clipboardText(), movedText);
}

TEST_F(RtttlCommands, NothingLoadedAsksForAFileFirst) {
    for (QAction* item : {Form1->SaveRtttl1, Form1->CopyRtttl1}) {
        ui.expectMessage("Load a File first");
        item->trigger();
    }
    EXPECT_TRUE(ui.done());

    // After a file the window did not load, as before any.
    ui.expectOpenDialog(writeFile("three.mid", silentThreeTrackFile()));
    ui.expectInformation("The MIDI file holds no notes.");
    Form1->TlBttnOpen->trigger();
    for (QAction* item : {Form1->SaveRtttl1, Form1->CopyRtttl1}) {
        ui.expectMessage("Load a File first");
        item->trigger();
    }
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(clipboardText(), "before");
}

// Refused before any dialog: the user chooses no file for a text there is not.
TEST_F(RtttlCommands, TrackWithoutATextGoesToTheErrorDisplay) {
    openThroughDialog(
        writeFile("silent.mid",
                  SmfBuilder().header(0, 1, 96).track(TrackBody().text(0, 3, "Silence")).bytes()));
    ui.expectError(std::string(rtttlWithoutNotesText) + ".");
    Form1->SaveRtttl1->trigger();
    ui.expectError(std::string(rtttlWithoutNotesText) + ".");
    Form1->CopyRtttl1->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(clipboardText(), "before");
    EXPECT_EQ(folderFiles(), std::vector<std::string>{"silent.mid"});
}

TEST_F(RtttlCommands, FileWithoutDivisionHasNoText) {
    openThroughDialog(
        writeFile("nodivision.mid", SmfBuilder()
                                        .header(0, 1, 0)
                                        .track(TrackBody().noteOn(0, 0, 60).noteOff(1, 0, 60))
                                        .bytes()));
    ASSERT_TRUE(FileLoaded);
    ui.expectError(std::string(rtttlWithoutDivisionText) + ".");
    Form1->SaveRtttl1->trigger();
    ui.expectError(std::string(rtttlWithoutDivisionText) + ".");
    Form1->CopyRtttl1->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(clipboardText(), "before");
}

} // namespace
} // namespace ringscribe::test
