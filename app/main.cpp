#include "app/ProgramWindows.h"
#include "platform/vcl/Application.h"

#include <QGuiApplication>

// The program reads no command line.
int main() {
    using namespace ringscribe;
    vcl::Application().Initialize();
    vcl::Application().setTitle("Ringscribe");
    // Lets desktops match the running window with its menu entry and icon.
    QGuiApplication::setDesktopFileName("ringscribe");
    const ProgramWindows windows;
    return vcl::Application().Run(*Form1);
}
