// The program's entry: the application, its windows, and the file named on the command line.
#include "app/ProgramWindows.h"
#include "platform/vcl/Application.h"

#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

// The program's only argument is a MIDI file to open at start (the desktop entry passes the
// file the user opened with it). It is opened once the message loop runs, after the main window
// has been shown: the window comes up at once, and the melody chooser can stand beside it.
int main(int argc, char** argv) {
    using namespace ringscribe;
    vcl::Application().Initialize();
    vcl::Application().setTitle("Ringscribe");
    // Lets desktops match the running window with its menu entry and icon.
    QGuiApplication::setDesktopFileName("ringscribe");
    const ProgramWindows windows;
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    QTimer::singleShot(0, [&arguments] { openStartFile(arguments); });
    return vcl::Application().Run(*Form1);
}
