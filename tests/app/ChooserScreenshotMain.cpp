// Takes the README's picture of the "Choose the melody" dialog: builds the program's windows,
// opens a song of nine tracks made in code through the Open command, and saves the dialog, as
// it opens with the suggestion selected, as a PNG file.
//
//     xvfb-run -a app_chooser_screenshot docs/screenshot-choose-melody.png
#include "app/ProgramWindows.h"
#include "platform/vcl/Application.h"
#include "platform/winmm/Driver.h"
#include "tests/app/BandSong.h"
#include "tests/platform/vcl/ScriptedUi.h"
#include "tests/support/FreshSettings.h"
#include "tests/support/RecordingDriver.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    QApplication qtApplication(argc, argv);
    // The user's remembered settings are neither read nor changed.
    ringscribe::test::useFreshSettings();
    vcl::Application().Initialize();
    vcl::Application().setTitle("Ringscribe");
    // No sound is made: a recording mapper keeps the picture independent of the machine.
    winmm::RecordingDriver::install("Recorder Mapper", {});

    QTemporaryDir folder;
    const std::string path = folder.filePath("band.mid").toStdString();
    const auto bytes = ringscribe::test::bandSong();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    using namespace ringscribe;
    const ProgramWindows windows;
    Form1->show();
    bool saved = false;
    {
        vcl::testing::ScriptedUi ui;
        ui.expectOpenDialog(path);
        ui.expectModal("Choose the melody", [&saved, &argv](QDialog& chooser) {
            QApplication::processEvents();
            saved = chooser.grab().save(QString::fromLocal8Bit(argv[1]), "PNG");
            chooser.accept();
        });
        Form1->TlBttnOpen->trigger();
        if (!ui.done() || !FileLoaded) {
            std::fprintf(stderr, "the sample did not open\n");
            return 1;
        }
    }
    winmm::installDeviceTable({});
    return saved ? 0 : 1;
}
