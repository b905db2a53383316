// Takes the README's picture of the main window: builds the program's windows, opens a short
// melody made in code through the Open command, and saves the window as a PNG file.
//
//     xvfb-run -a app_screenshot docs/screenshot-main-window.png
#include "app/ProgramWindows.h"
#include "platform/vcl/Application.h"
#include "platform/winmm/Driver.h"
#include "platform/winmm/RecordingDriver.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/platform/vcl/ScriptedUi.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using ringscribe::test::SmfBuilder;
using ringscribe::test::TrackBody;

// The opening of the "Ode to Joy" as a two-track file: tempo map, then the melody after a
// quarter rest.
ringscribe::test::Bytes odeToJoy() {
    constexpr int quarter = 480;
    TrackBody melody;
    int rest = quarter;
    const int keys[] = {64, 64, 65, 67, 67, 65, 64, 62, 60, 60, 62, 64};
    for (int key : keys) {
        melody.noteOn(rest, 0, key).noteOff(quarter, 0, key);
        rest = 0;
    }
    melody.noteOn(0, 0, 64).noteOff(quarter * 3 / 2, 0, 64);
    melody.noteOn(0, 0, 62).noteOff(quarter / 2, 0, 62);
    melody.noteOn(0, 0, 62).noteOff(quarter * 2, 0, 62).endOfTrack();
    return SmfBuilder()
        .header(1, 2, quarter)
        .track(TrackBody().tempo(0, 500000).endOfTrack())
        .track(melody)
        .bytes();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    QApplication qtApplication(argc, argv);
    vcl::Application().Initialize();
    vcl::Application().setTitle("Ringscribe");
    // No sound is made: a recording mapper keeps the picture independent of the machine.
    winmm::RecordingDriver::install("Recorder Mapper", {});

    QTemporaryDir folder;
    const std::string path = folder.filePath("ode-to-joy.mid").toStdString();
    const auto bytes = odeToJoy();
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
    QApplication::processEvents();
    const bool saved = Form1->grab().save(QString::fromLocal8Bit(argv[1]), "PNG");
    winmm::installDeviceTable({});
    return saved ? 0 : 1;
}
