// Tests of the timer component.
#include "platform/vcl/Timer.h"

#include "platform/vcl/Component.h"
#include "platform/vcl/Exceptions.h"
#include "tests/platform/vcl/ScriptedUi.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using vcl::testing::ScriptedUi;

TEST(Timer, StartsEnabledAtTenMillisecondsAndRunsOnceItHasAHandler) {
    vcl::TComponent owner(nullptr);
    auto* timer = new vcl::TTimer(&owner);
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 10);
    EXPECT_FALSE(timer->isRunning());
    timer->setOnTimer([] {});
    EXPECT_TRUE(timer->isRunning());
}

TEST(Timer, FiresThroughTheEventLoop) {
    vcl::TComponent owner(nullptr);
    auto* timer = new vcl::TTimer(&owner);
    int firings = 0;
    timer->setOnTimer([&] { ++firings; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return firings >= 3; }, 5000));
    timer->setEnabled(false);
    EXPECT_FALSE(timer->isRunning());
    const int stopped = firings;
    QCoreApplication::processEvents();
    EXPECT_EQ(firings, stopped);
}

TEST(Timer, DisabledOrZeroIntervalMeansNotRunning) {
    vcl::TComponent owner(nullptr);
    auto* timer = new vcl::TTimer(&owner);
    timer->setOnTimer([] {});
    timer->setInterval(0);
    EXPECT_FALSE(timer->isRunning());
    timer->setInterval(25);
    EXPECT_TRUE(timer->isRunning());
    timer->setEnabled(false);
    EXPECT_FALSE(timer->isRunning());
    timer->setEnabled(true);
    EXPECT_TRUE(timer->isRunning());
    timer->setOnTimer({});
    EXPECT_FALSE(timer->isRunning());
}

TEST(Timer, ATickThatRaisesIsShownAndTheTimerGoesOn) {
    ScriptedUi ui;
    vcl::TComponent owner(nullptr);
    auto* timer = new vcl::TTimer(&owner);
    int firings = 0;
    timer->setOnTimer([&] {
        ++firings;
        throw vcl::Exception("MIDI Output device not open");
    });
    ui.expectError("MIDI Output device not open.");
    timer->fire();
    EXPECT_EQ(firings, 1);
    EXPECT_TRUE(timer->isRunning());
    EXPECT_TRUE(ui.done());
}

TEST(Timer, AFiringDuringTheLastOneIsSkipped) {
    ScriptedUi ui;
    vcl::TComponent owner(nullptr);
    auto* timer = new vcl::TTimer(&owner);
    int firings = 0;
    timer->setOnTimer([&] {
        ++firings;
        // What the event loop of a modal box would do while this firing shows it.
        timer->fire();
        throw vcl::Exception("MIDI Output device not open");
    });
    ui.expectError("MIDI Output device not open.");
    timer->fire();
    EXPECT_EQ(firings, 1);
    ui.expectError("MIDI Output device not open.");
    timer->fire();
    EXPECT_EQ(firings, 2);
}

TEST(Timer, GoesWithItsOwner) {
    int firings = 0;
    {
        vcl::TComponent owner(nullptr);
        auto* timer = new vcl::TTimer(&owner);
        timer->setInterval(1);
        timer->setOnTimer([&] { ++firings; });
        EXPECT_EQ(owner.componentCount(), 1);
    }
    const int atDestruction = firings;
    QCoreApplication::processEvents();
    EXPECT_EQ(firings, atDestruction);
}

} // namespace
