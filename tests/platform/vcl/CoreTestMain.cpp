// The main of the test programs without windows whose messages travel through Qt's event loop
// (posted window messages, the output device's completion notices): one core application.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
