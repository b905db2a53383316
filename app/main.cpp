// The program's entry: its command line, the application, its windows, and the file named.
#include "app/CommandLine.h"
#include "app/ProgramVersion.h"
#include "app/ProgramWindows.h"
#include "platform/vcl/Application.h"

#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The status of a command line the program refuses, as the converter's.
constexpr int usageRefused = 2;

} // namespace

// The command line is read before the application starts, so that --help and --version work
// without a display. A file it names (the desktop entry passes the file the user opened with it)
// is opened once the message loop runs, after the main window has been shown: the window comes
// up at once, and the melody chooser can stand beside it.
int main(int argc, char** argv) {
    using namespace ringscribe;
    const CommandLine command =
        readCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    switch (command.action) {
    case CommandLine::Action::usage:
        std::cout << commandLineUsage << std::flush;
        return std::cout ? 0 : 1;
    case CommandLine::Action::version:
        std::cout << "ringscribe " << programVersion << std::endl;
        return std::cout ? 0 : 1;
    case CommandLine::Action::refused:
        std::cerr << "ringscribe: " << command.refusal << "\n\n" << commandLineUsage;
        return usageRefused;
    case CommandLine::Action::run:
        break;
    }
    vcl::Application().Initialize();
    vcl::Application().setTitle("Ringscribe");
    // Lets desktops match the running window with its menu entry and icon.
    QGuiApplication::setDesktopFileName("ringscribe");
    const ProgramWindows windows;
    QTimer::singleShot(0, [&command] { openStartFile(command.file); });
    return vcl::Application().Run(*Form1);
}
