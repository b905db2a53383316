#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "platform/vcl/Application.h"

#include <QGuiApplication>
#include <memory>

// The program reads no command line.
int main() {
    using namespace ringscribe;
    vcl::Application().Initialize();
    vcl::Application().setTitle("Ringscribe");
    // Lets desktops match the running window with its menu entry and icon.
    QGuiApplication::setDesktopFileName("ringscribe");
    const auto mainForm = std::make_unique<TForm1>();
    Form1 = mainForm.get();
    const auto aboutBox = std::make_unique<TAboutBox>();
    AboutBox = aboutBox.get();
    const auto helpWindow = std::make_unique<TAboutBox1>();
    AboutBox1 = helpWindow.get();
    return vcl::Application().Run(*Form1);
}
