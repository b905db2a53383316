// The main of the test programs that need windows.
#include "platform/vcl/Application.h"
#include "tests/support/FreshSettings.h"

#include <QApplication>
#include <gtest/gtest.h>

// The main of every test program that needs windows: Qt's offscreen platform (also while
// the tests are being discovered), one application object, settings of its own (never the
// user's), and our application object set up as the program sets it up. A runner that provides
// a display with a window manager sets RINGSCRIBE_TEST_DISPLAY, and the tests run on the
// platform it chose.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("RINGSCRIBE_TEST_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication qtApplication(argc, argv);
    ringscribe::test::useFreshSettings();
    vcl::Application().Initialize();
    vcl::Application().setTitle("Ringscribe");
    return RUN_ALL_TESTS();
}
