// The windows under a real window manager: ctest runs these through under-window-manager.sh
// (Xvfb and openbox); on any other platform they are skipped.
#include "tests/app/AppFixture.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace ringscribe::test {
namespace {

using WindowManager = App;

// Both designed positions are those of the frames: the help window stands beside the main
// window, its top level with the main window's.
TEST_F(WindowManager, MainAndHelpWindowStandByTheirFramesAtTheirDesignedPlaces) {
    if (QGuiApplication::platformName() != "xcb") {
        GTEST_SKIP() << "needs an X display with a window manager";
    }
    Form1->show();
    Form1->TlBttnHelp->trigger();
    const auto framedAt = [](const QWidget* window, QPoint frame) {
        return window->frameGeometry() != window->geometry() &&
               window->frameGeometry().topLeft() == frame;
    };
    const bool placed = QTest::qWaitFor(
        [&] {
            return framedAt(Form1, {403, 215}) && framedAt(AboutBox1, {589, 215});
        },
        30000);
    EXPECT_TRUE(placed) << "the windows did not stand framed at their places within 30 s";
    EXPECT_NE(Form1->frameGeometry(), Form1->geometry()) << "the window manager drew no frame";
    EXPECT_EQ(Form1->frameGeometry().topLeft(), QPoint(403, 215));
    EXPECT_EQ(AboutBox1->frameGeometry().topLeft(), QPoint(589, 215));
    EXPECT_EQ(AboutBox1->geometry().top(), Form1->geometry().top())
        << "the client areas stand level too";
}

using ScaledWindowManager = App;

// At twice the scale on a screen 1000 pixels high, the designed place leaves the window's bottom
// off the screen: the whole frame stands within the available screen instead.
TEST_F(ScaledWindowManager, OnASmallScreenTheWindowStandsWithinTheScreen) {
    if (QGuiApplication::platformName() != "xcb") {
        GTEST_SKIP() << "needs an X display with a window manager";
    }
    Form1->show();
    const bool framed =
        QTest::qWaitFor([] { return Form1->frameGeometry() != Form1->geometry(); }, 30000);
    ASSERT_TRUE(framed) << "the window manager drew no frame within 30 s";
    const QRect screen = Form1->screen()->availableGeometry();
    const QRect frame = Form1->frameGeometry();
    EXPECT_TRUE(screen.contains(frame))
        << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
        << frame.height() << " on " << screen.width() << "x" << screen.height();
    EXPECT_EQ(frame.left(), 403) << "across, the designed place had room";
}

} // namespace
} // namespace ringscribe::test
