// Takes the README's pictures of the main window: builds the program's windows, opens a melody
// made in code through the Open command, and saves the window as a PNG file; with --playing,
// a longer melody taken while it plays, the sounding entry selected; with --section, bars 5 to 8
// of it listed, the section named in the status bar; with --export, the Export Ring Tone dialog
// over it, an OGG file of the whole song chosen; with --preview, the print preview of its list;
// with --guide, the help window scrolled to its guide to the commands; with --desktop, the whole
// screen once the window manager has framed the window (run it under
// tests/app/under-window-manager.sh, whose screen size RINGSCRIBE_TEST_SCREEN sets).
//
//     xvfb-run -a app_screenshot docs/screenshot-main-window.png
//     xvfb-run -a app_screenshot --playing docs/screenshot-playing.png
//     xvfb-run -a app_screenshot --section docs/screenshot-section.png
//     xvfb-run -a app_screenshot --export docs/export-ring-tone.png
//     xvfb-run -a app_screenshot --preview docs/print-preview.png
//     xvfb-run -a app_screenshot --guide docs/help-guide.png
//     RINGSCRIBE_TEST_SCREEN=1280x1000x24 QT_SCALE_FACTOR=2 tests/app/under-window-manager.sh
//         app_screenshot --desktop docs/screenshot-small-screen.png
#include "app/HelpWindow.h"
#include "app/ProgramWindows.h"
#include "app/RingToneDialog.h"
#include "app/SectionDialog.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/StringGridView.h"
#include "platform/winmm/Driver.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/platform/vcl/ScriptedUi.h"
#include "tests/support/FreshSettings.h"
#include "tests/support/RecordingDriver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

using ringscribe::test::SmfBuilder;
using ringscribe::test::TrackBody;

// The opening of the "Ode to Joy" as a two-track file: tempo map, then the melody after a
// quarter rest, `times` over at `microsPerQuarter`.
ringscribe::test::Bytes odeToJoy(int times, std::uint32_t microsPerQuarter) {
    constexpr int quarter = 480;
    TrackBody melody;
    int rest = quarter;
    for (int time = 0; time < times; ++time) {
        const int keys[] = {64, 64, 65, 67, 67, 65, 64, 62, 60, 60, 62, 64};
        for (int key : keys) {
            melody.noteOn(rest, 0, key).noteOff(quarter, 0, key);
            rest = 0;
        }
        melody.noteOn(0, 0, 64).noteOff(quarter * 3 / 2, 0, 64);
        melody.noteOn(0, 0, 62).noteOff(quarter / 2, 0, 62);
        melody.noteOn(0, 0, 62).noteOff(quarter * 2, 0, 62);
    }
    melody.endOfTrack();
    return SmfBuilder()
        .header(1, 2, quarter)
        .track(TrackBody().tempo(0, microsPerQuarter).endOfTrack())
        .track(melody)
        .bytes();
}

// Plays the opened melody until the entry `row` sounds, or ten seconds have passed.
bool playUntilRow(int row) {
    using namespace ringscribe;
    Form1->TlBttnPlay->trigger();
    QElapsedTimer waited;
    waited.start();
    while (Form1->StringGrid1->Row() < row && waited.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return Form1->StringGrid1->Row() >= row;
}

} // namespace

int main(int argc, char** argv) {
    const bool playing = argc == 3 && std::string(argv[1]) == "--playing";
    const bool section = argc == 3 && std::string(argv[1]) == "--section";
    const bool exporting = argc == 3 && std::string(argv[1]) == "--export";
    const bool preview = argc == 3 && std::string(argv[1]) == "--preview";
    const bool guide = argc == 3 && std::string(argv[1]) == "--guide";
    const bool desktop = argc == 3 && std::string(argv[1]) == "--desktop";
    if (argc != 2 && !playing && !section && !exporting && !preview && !guide && !desktop) {
        std::fprintf(stderr,
                     "usage: %s [--playing | --section | --export | --preview | --guide | "
                     "--desktop] OUTPUT.png\n",
                     argv[0]);
        return 2;
    }
    const char* output = argv[argc - 1];
    QApplication qtApplication(argc, argv);
    // The user's remembered settings are neither read nor changed.
    ringscribe::test::useFreshSettings();
    vcl::Application().Initialize();
    vcl::Application().setTitle("Ringscribe");
    // No sound is made: a recording mapper keeps the picture independent of the machine.
    winmm::RecordingDriver::install("Recorder Mapper", {});

    QTemporaryDir folder;
    const std::string path = folder.filePath("ode-to-joy.mid").toStdString();
    // Playing: three times over, 48 entries, at 240 beats a minute.
    const auto bytes = playing || section ? odeToJoy(3, 250000) : odeToJoy(1, 500000);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    using namespace ringscribe;
    const ProgramWindows windows;
    Form1->show();
    {
        vcl::testing::ScriptedUi ui;
        ui.expectOpenDialog(path);
        Form1->TlBttnOpen->trigger();
        if (!ui.done() || !FileLoaded) {
            std::fprintf(stderr, "the sample did not open\n");
            return 1;
        }
    }
    if (section) {
        vcl::testing::ScriptedUi ui;
        ui.expectModal("Section", [](QDialog& window) {
            auto& dialog = dynamic_cast<SectionDialog&>(window);
            dialog.wholeSong->setChecked(false);
            dialog.fromBar->setValue(5);
            dialog.toBar->setValue(8);
            dialog.okButton->click();
        });
        Form1->Section1->trigger();
        if (!ui.done()) {
            std::fprintf(stderr, "the section was not chosen\n");
            return 1;
        }
    }
    if (playing && !playUntilRow(37)) {
        std::fprintf(stderr, "playback did not reach the entry\n");
        return 1;
    }
    if (exporting) {
        RingToneDialog dialog(audio::writableAudioFileTypes(), Form1);
        dialog.audioFile->setChecked(true);
        dialog.audioOf->setCurrentIndex(1);
        dialog.show();
        QApplication::processEvents();
        const bool saved = dialog.grab().save(QString::fromLocal8Bit(output), "PNG");
        winmm::installDeviceTable({});
        return saved ? 0 : 1;
    }
    if (preview) {
        bool saved = false;
        vcl::testing::ScriptedUi ui;
        ui.expectModal("Print Preview", [&saved, output](QDialog& dialog) {
            dialog.resize(640, 720);
            QApplication::processEvents();
            saved = dialog.grab().save(QString::fromLocal8Bit(output), "PNG");
            dialog.reject();
        });
        Form1->PrintPreview1->trigger();
        winmm::installDeviceTable({});
        return ui.done() && saved ? 0 : 1;
    }
    if (guide) {
        AboutBox1->showInFront();
        QApplication::processEvents();
        AboutBox1->ScrollBox1->verticalScrollBar()->setValue(AboutBox1->Memo2->y());
        QApplication::processEvents();
        const bool saved = AboutBox1->grab().save(QString::fromLocal8Bit(output), "PNG");
        winmm::installDeviceTable({});
        return saved ? 0 : 1;
    }
    if (desktop) {
        if (!QTest::qWaitFor([] { return Form1->frameGeometry() != Form1->geometry(); }, 5000)) {
            std::fprintf(stderr, "the window manager drew no frame\n");
            return 1;
        }
        QTest::qWait(500);
        const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString::fromLocal8Bit(output), "PNG");
        winmm::installDeviceTable({});
        return saved ? 0 : 1;
    }
    QApplication::processEvents();
    const bool saved = Form1->grab().save(QString::fromLocal8Bit(output), "PNG");
    winmm::installDeviceTable({});
    return saved ? 0 : 1;
}
