// Tests of the Open command, of loading a file by name, and of opening at start and by drop.
#include "app/SectionDialog.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Exceptions.h"
#include "platform/vcl/ModalUi.h"
#include "tests/app/AppFixture.h"
#include "tests/app/BandSong.h"
#include "tests/app/ChooserAnswers.h"
#include "tests/app/Melody.h"
#include "tests/support/NamedCase.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace ringscribe::test {
namespace {

// Two tracks, the notes in the second: the first the tempo, the second an eighth rest and E2
// for a half. (With notes in both, the file asks for its part: see ChooseMelodyCommandTest.)
Bytes restAndAHalf() {
    return twoTrackFile(tempoAlone(),
                        TrackBody().noteOn(240, 1, 64).noteOff(960, 1, 64).endOfTrack());
}

using OpenCommand = App;

TEST_F(OpenCommand, AOneTrackFileBecomesTheNoteList) {
    openThroughDialog(writeFile("one.mid", shortMelody()));
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(row(1), "001:  |p|(1/4)");
    EXPECT_EQ(row(2), "002:  |C2|(1/4)");
    EXPECT_EQ(row(3), "003:  |D2|(1/8)");
    EXPECT_EQ(row(4), "||");
    EXPECT_EQ(Form1->StringGrid1->Cells().RowCount(), 16);
    EXPECT_EQ(LastNoteTime, 960);
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(statusText(), "one.mid - 120 bpm");
    EXPECT_EQ(Form1->MidiFile1->Filename(), folder.filePath("one.mid"));
}

TEST_F(OpenCommand, ATwoTrackFileListsItsSecondTrack) {
    openThroughDialog(writeFile("two.mid", restAndAHalf()));
    EXPECT_EQ(row(1), "001:  |p|(1/8)");
    EXPECT_EQ(row(2), "002:  |E2|(1/2)");
    EXPECT_EQ(row(3), "||");
    EXPECT_EQ(LastNoteTime, 240);
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(statusText(), "two.mid - 120 bpm");
}

TEST_F(OpenCommand, TheMenuItemRunsTheSameCommand) {
    ui.expectOpenDialog(writeFile("one.mid", shortMelody()));
    Form1->Open1->trigger();
    EXPECT_EQ(row(2), "002:  |C2|(1/4)");
    EXPECT_EQ(statusText(), "one.mid - 120 bpm");
}

TEST_F(OpenCommand, TheDialogIsTheOneOfTheMainWindow) {
    ui.expectOpenDialog(std::nullopt);
    Form1->TlBttnOpen->trigger();
    ASSERT_EQ(ui.fileDialogs().size(), 1U);
    const vcl::FileDialogRequest& request = ui.fileDialogs()[0];
    const std::vector<vcl::FileFilter> filters{
        {"MIDI files (*.mid;*.midi;*.kar)", "*.mid;*.midi;*.kar"}, {"All files (*.*)", "*.*"}};
    EXPECT_EQ(request.filters, filters);
    EXPECT_EQ(vcl::qtNameFilter(filters[0]), "MIDI files (*.mid *.midi *.kar)");
    EXPECT_EQ(request.filterIndex, 1);
    EXPECT_EQ(request.options, vcl::ofHideReadOnly | vcl::ofPathMustExist | vcl::ofFileMustExist |
                                   vcl::ofEnableSizing);
    EXPECT_EQ(request.title, "");
    EXPECT_EQ(request.initialDir, "");
    EXPECT_EQ(request.defaultExt, "");
}

TEST_F(OpenCommand, CancellingTheFirstDialogChangesNothing) {
    ui.expectOpenDialog(std::nullopt);
    Form1->TlBttnOpen->trigger();
    EXPECT_FALSE(FileLoaded);
    EXPECT_EQ(statusText(), "");
    EXPECT_EQ(row(1), "||");
}

TEST_F(OpenCommand, CancellingAfterAGoodFileKeepsItsListAndItsName) {
    const std::string path = writeFile("one.mid", shortMelody());
    openThroughDialog(path);
    ui.expectOpenDialog(std::nullopt);
    Form1->TlBttnOpen->trigger();
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(row(2), "002:  |C2|(1/4)");
    EXPECT_EQ(statusText(), "one.mid - 120 bpm");
    // The dialog opened with the last confirmed name.
    EXPECT_EQ(ui.fileDialogs().back().fileName, path);
}

TEST_F(OpenCommand, AThreeTrackFileWhoseChoiceIsCancelledLeavesTheGoodList) {
    openThroughDialog(writeFile("one.mid", shortMelody()));
    ui.expectOpenDialog(writeFile("three.mid", threeTrackFile()));
    ui.expectModal("Choose the melody", [](QDialog& chooser) { chooser.reject(); });
    Form1->TlBttnOpen->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_FALSE(FileLoaded);
    EXPECT_EQ(row(2), "002:  |C2|(1/4)");
    EXPECT_EQ(LastNoteTime, 960);
    EXPECT_EQ(statusText(), "one.mid - 120 bpm");

    ui.expectMessage("Load a File first");
    Form1->TlBttnSave->trigger();

    // The file not loaded is never named: the status bar names the list on view.
    ui.expectOpenDialog(std::nullopt);
    Form1->TlBttnOpen->trigger();
    EXPECT_EQ(statusText(), "one.mid - 120 bpm");
    EXPECT_FALSE(FileLoaded);
}

// Tiny tracks cost many times their size: the load stops with its error and keeps none of them.
TEST_F(OpenCommand, AFileTooLargeToLoadIsShownAndKeepsNoTrack) {
    openThroughDialog(writeFile("one.mid", shortMelody()));
    SmfBuilder tinyTracks;
    tinyTracks.header(1, 0xFFFF, 96);
    for (int i = 0; i < 300000; ++i) {
        tinyTracks.chunk("MTrk", {0x00, 0xC0, 0x05});
    }
    ui.expectOpenDialog(writeFile("tiny.mid", tinyTracks.bytes()));
    ui.expectError("The MIDI file is too large to load.");
    Form1->TlBttnOpen->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_FALSE(FileLoaded);
    EXPECT_EQ(row(2), "002:  |C2|(1/4)");
    EXPECT_THROW(Form1->MidiFile1->TrackAt(0), vcl::EListError);
}

// What the name chosen in the dialog stands for.
enum class Source { bytes, missing, directory, pipe, device };

struct LoadFailure : NamedCase {
    Source source;
    Bytes bytes; // what a file of Source::bytes holds
    const char* message;
};

class OpenFailure : public App, public ::testing::WithParamInterface<LoadFailure> {
protected:
    std::string failingPath() {
        switch (GetParam().source) {
        case Source::bytes:
            return writeFile("bad.mid", GetParam().bytes);
        case Source::missing:
            return folder.filePath("gone.mid");
        case Source::directory:
            std::filesystem::create_directory(folder.path() / "folder.mid");
            return folder.filePath("folder.mid");
        case Source::pipe: {
            const std::string pipe = folder.filePath("pipe.mid");
            EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
            return pipe;
        }
        case Source::device:
            return "/dev/zero";
        }
        return {};
    }
};

TEST_P(OpenFailure, IsShownAndLeavesTheListButNothingLoaded) {
    openThroughDialog(writeFile("one.mid", shortMelody()));
    ui.expectOpenDialog(failingPath());
    ui.expectError(GetParam().message);
    Form1->TlBttnOpen->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_FALSE(FileLoaded);
    EXPECT_EQ(row(2), "002:  |C2|(1/4)");
    EXPECT_EQ(LastNoteTime, 960);
    EXPECT_EQ(statusText(), "one.mid - 120 bpm");
    // Nothing loaded: Save must not write the old list under the failed file's name.
    ui.expectMessage("Load a File first");
    Form1->TlBttnSave->trigger();
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenFailure,
    ::testing::Values(
        // Gone between the dialog and the load.
        LoadFailure{"Missing", Source::missing, {}, "File not found."},
        // A header that ends before its chunk does.
        LoadFailure{"CutHeader",
                    Source::bytes,
                    {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0},
                    "Read beyond end of file."},
        // A chunk whose length runs past the end of the file fails before it is read.
        LoadFailure{"LengthPastTheEnd",
                    Source::bytes,
                    {'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0xF8},
                    "Read beyond end of file."},
        // A declared track cut short fails whole, though the tracks before it were read.
        LoadFailure{"CutInsideADeclaredTrack", Source::bytes,
                    SmfBuilder()
                        .header(1, 2, 480)
                        .track(tempoAlone())
                        .chunkWithLength("MTrk", 40, {0x00, 0x90, 60, 100})
                        .bytes(),
                    "Read beyond end of file."},
        LoadFailure{"Directory", Source::directory, {}, "Is a folder."},
        // Files without a track say what they lack, not that they have a wrong track count.
        LoadFailure{"EmptyFile", Source::bytes, {}, "Not a MIDI file."},
        LoadFailure{"EightZeroBytes", Source::bytes, Bytes(8, 0), "Not a MIDI file."},
        LoadFailure{"Text",
                    Source::bytes,
                    {'N', 'o', 't', 'e', 's', ':', ' ', 'C', ' ', 'D', ' ', 'E', '\n'},
                    "Not a MIDI file."},
        LoadFailure{"HeaderWithoutTrack",
                    Source::bytes,
                    {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96},
                    "The MIDI file holds no track."},
        // A pipe without a writer would block the window, /dev/zero would never end: both are
        // refused before a byte is read.
        LoadFailure{"NamedPipe", Source::pipe, {}, "Not a regular file."},
        LoadFailure{"Device", Source::device, {}, "Not a regular file."}),
    CaseName());

// What files from the web often carry after their last declared track.
struct DamagedEnd : NamedCase {
    Bytes damage;
};

class OpenDamagedEnd : public App, public ::testing::WithParamInterface<DamagedEnd> {
protected:
    Bytes damaged(Bytes file) const {
        file.insert(file.end(), GetParam().damage.begin(), GetParam().damage.end());
        return file;
    }
};

// The error is shown as for a failed load, then the tracks are listed as a file that loaded;
// the status bar keeps saying so until another file is opened.
TEST_P(OpenDamagedEnd, IsShownAndTheTracksListedAsLoaded) {
    openThroughDialog(writeFile("one.mid", shortMelody()));
    ui.expectOpenDialog(writeFile("two.mid", damaged(restAndAHalf())));
    ui.expectError("Read beyond end of file.");
    Form1->TlBttnOpen->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(row(1), "001:  |p|(1/8)");
    EXPECT_EQ(row(2), "002:  |E2|(1/2)");
    EXPECT_EQ(row(3), "||");
    EXPECT_EQ(LastNoteTime, 240);
    EXPECT_EQ(statusText(), "two.mid - end of file damaged - 120 bpm");
    EXPECT_EQ(Form1->MidiFile1->NumberOfTracks(), 2);

    Form1->PhoneLengths1->trigger();
    EXPECT_EQ(statusText(), "two.mid - end of file damaged - 120 bpm");

    openThroughDialog(writeFile("one.mid", shortMelody()));
    EXPECT_EQ(statusText(), "one.mid - 120 bpm");
}

TEST_P(OpenDamagedEnd, AsksForThePartOfASongOfManyTracks) {
    ui.expectError("Read beyond end of file.");
    ui.expectModal("Choose the melody", take(3, 4));
    Form1->loadMidiFile(writeFile("band.mid", damaged(bandSong())));
    EXPECT_TRUE(ui.done());
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(statusText(), "band.mid - track 3, channel 4, end of file damaged - 120 bpm");

    ui.expectModal("Section", [](QDialog& window) {
        auto& dialog = dynamic_cast<SectionDialog&>(window);
        dialog.wholeSong->setChecked(false);
        dialog.fromBar->setValue(2);
        dialog.toTheEnd->setChecked(false);
        dialog.toBar->setValue(3);
        dialog.okButton->click();
    });
    Form1->Section1->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(statusText(),
              "band.mid - track 3, channel 4, bars 2-3, end of file damaged - 120 bpm");
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenDamagedEnd,
    ::testing::Values(DamagedEnd{"StrayByte", {0x00}},
                      // A chunk whose length runs past the end of the file.
                      DamagedEnd{"BrokenChunk", {'M', 'T', 'r', 'k', 0, 0, 0, 100, 0x90, 60}}),
    CaseName());

// Loading by name is the Open command without its dialog: no dialog may show.
TEST_F(OpenCommand, LoadingByNameListsTheFileAndNamesIt) {
    Form1->loadMidiFile(writeFile("two.mid", restAndAHalf()));
    EXPECT_TRUE(ui.fileDialogs().empty());
    EXPECT_EQ(row(2), "002:  |E2|(1/2)");
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(statusText(), "two.mid - 120 bpm");
}

TEST_F(OpenCommand, LoadingByNameThrowsTheLoadErrorToItsCaller) {
    Form1->loadMidiFile(writeFile("one.mid", shortMelody()));
    try {
        Form1->loadMidiFile(folder.filePath("gone.mid"));
        ADD_FAILURE() << "the load of a missing file reported success";
    } catch (const vcl::EInOutError& error) {
        EXPECT_EQ(error.message(), "File not found");
    }
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_FALSE(FileLoaded);
    EXPECT_EQ(row(2), "002:  |C2|(1/4)");
    EXPECT_EQ(statusText(), "one.mid - 120 bpm");
}

TEST_F(OpenCommand, TheStatusBarShowsTheNameWithoutItsFolders) {
    std::filesystem::create_directories(folder.path() / "songs" / "old");
    openThroughDialog(writeFile("songs/old/tune.v2.mid", shortMelody()));
    EXPECT_EQ(statusText(), "tune.v2.mid - 120 bpm");
}

TEST_F(OpenCommand, AFileNamedAtStartOpensAsTheOpenCommandWould) {
    openStartFile(std::nullopt);
    EXPECT_FALSE(FileLoaded);
    EXPECT_TRUE(ui.boxes().empty());

    openStartFile(writeFile("one.mid", shortMelody()));
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(statusText(), "one.mid - 120 bpm");
    EXPECT_EQ(row(2), "002:  |C2|(1/4)");

    // The same rules: a song of many tracks asks for its part.
    restart();
    ui.expectModal("Choose the melody", take(3, 4));
    openStartFile(writeFile("band.mid", bandSong()));
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(statusText(), "band.mid - track 3, channel 4 - 120 bpm");
}

TEST_F(OpenCommand, AFileNamedAtStartThatCannotBeReadShowsItsErrorAndAnEmptyList) {
    ui.expectError("File not found.");
    openStartFile(folder.filePath("gone.mid"));
    EXPECT_TRUE(ui.done());
    EXPECT_FALSE(FileLoaded);
    EXPECT_EQ(row(1), "||");
}

// A drop of these files as a file manager sends it.
void drop(const std::vector<std::string>& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const std::string& path : paths) {
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    }
    data->setUrls(urls);
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(Form1, &enter);
    QDropEvent dropped(QPointF(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(Form1, &dropped);
}

TEST_F(OpenCommand, ADroppedFileOpensTheFirstOfSeveral) {
    drop({writeFile("one.mid", shortMelody()), writeFile("three.mid", threeTrackFile())});
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(statusText(), "one.mid - 120 bpm");
    EXPECT_EQ(row(2), "002:  |C2|(1/4)");

    ui.expectError("File not found.");
    drop({folder.filePath("gone.mid")});
    EXPECT_TRUE(ui.done());
    EXPECT_FALSE(FileLoaded);
    EXPECT_EQ(row(2), "002:  |C2|(1/4)");
}

TEST_F(OpenCommand, NothingIsTakenFromADropWhilePlaying) {
    openThroughDialog(writeFile("one.mid", shortMelody()));
    Form1->TlBttnPlay->trigger();
    drop({writeFile("three.mid", threeTrackFile())});
    EXPECT_EQ(statusText(), "one.mid - 120 bpm");
    EXPECT_EQ(row(2), "002:  |C2|(1/4)");
    Form1->TlBttnStop->trigger();
}

} // namespace
} // namespace ringscribe::test
