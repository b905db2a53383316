#include "platform/vcl/Application.h"

#include <QApplication>
#include <gtest/gtest.h>

// The main of every test program that needs windows: Qt's offscreen platform (also while
// the tests are being discovered), one application object, and our application object set
// up as the program sets it up.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication qtApplication(argc, argv);
    vcl::Application().Initialize();
    vcl::Application().setTitle("Ringscribe");
    return RUN_ALL_TESTS();
}
