// The program's windows, created and released in one place.
#pragma once

#include "app/AboutBox.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"

#include <memory>
#include <optional>
#include <string>

namespace ringscribe {

// The program's three windows, created in the order of start-up once the program's faces have
// been added and the default error display told to say that a song is too large where memory
// ran out: the main window (whose creation runs FormCreate), then the About box and the help
// window, both hidden. Form1, AboutBox and AboutBox1 refer to them while they live; they go in
// the reverse order.
class ProgramWindows {
public:
    ProgramWindows();
    ~ProgramWindows();

    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

private:
    std::unique_ptr<TForm1> mainForm_;
    std::unique_ptr<TAboutBox> aboutBox_;
    std::unique_ptr<TAboutBox1> helpWindow_;
};

// Opens the file the command line names in the main window, as the Open command opens a
// confirmed file: the same rules and messages, an error of the load going to the default error
// display. Nothing without a file.
void openStartFile(const std::optional<std::string>& file);

} // namespace ringscribe
