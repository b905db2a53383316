// The fixture of the window tests: the program's windows, a recording device and a scripted seam.
#pragma once

#include "app/ProgramWindows.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/StringGridView.h"
#include "platform/winmm/Driver.h"
#include "tests/TempFolder.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/platform/vcl/ScriptedUi.h"
#include "tests/support/FreshSettings.h"
#include "tests/support/RecordingDriver.h"

#include <QAbstractItemModel>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace ringscribe::test {

// The program as its entry builds it: the main window, the About box and the help window,
// with a recording MIDI mapper in place of the synthesizer and the modal seam scripted.
class App : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts as a first run: nothing remembered.
        useFreshSettings();
        driver = winmm::RecordingDriver::install("Recorder Mapper", {});
        // FormCreate must clear it; LastNoteTime starts at 0 with the program.
        FileLoaded = true;
        LastNoteTime = 0;
        createWindows();
    }

    void TearDown() override {
        destroyWindows();
        winmm::installDeviceTable({});
    }

    void destroyWindows() { windows.reset(); }

    // The program started again, say after a change to the device table.
    void restart() {
        destroyWindows();
        createWindows();
    }

    void createWindows() { windows.emplace(); }

    // Writes bytes into a file of the test's folder; returns its full path.
    std::string writeFile(const std::string& name, const Bytes& bytes) {
        return folder.writeFile(name, bytes);
    }

    // Opens a file through the Open button, the user confirming path in the dialog.
    void openThroughDialog(const std::string& path) {
        ui.expectOpenDialog(path);
        Form1->TlBttnOpen->trigger();
    }

    // A note-list row as "number|tone|length".
    std::string row(int r) const {
        const auto& cells = Form1->StringGrid1->Cells();
        return cells.cell(0, r) + "|" + cells.cell(1, r) + "|" + cells.cell(2, r);
    }

    // The number the grid shows beside its current row, as the user reads the entry highlighted
    // ("003:  " gives 3; 0 without a current row or beside a blank one).
    static int highlightedEntry() {
        const vcl::TStringGridView& grid = *Form1->StringGrid1;
        const QModelIndex current = grid.currentIndex();
        if (!current.isValid()) {
            return 0;
        }
        return grid.model()->headerData(current.row(), Qt::Vertical).toString().left(3).toInt();
    }

    std::string statusText() const { return Form1->StatusBar1->SimpleText(); }

    vcl::testing::ScriptedUi ui;
    TempFolder folder;
    std::shared_ptr<winmm::RecordingDriver> driver;
    std::optional<ProgramWindows> windows;
};

} // namespace ringscribe::test
