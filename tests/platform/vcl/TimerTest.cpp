// Tests of the timer component.
#include "platform/vcl/Timer.h"

#include "platform/vcl/Component.h"
#include "platform/vcl/Exceptions.h"
#include "tests/platform/vcl/ScriptedUi.h"

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

namespace {

using vcl::testing::ScriptedUi;

// Checks when the timer runs, when it fires and what a failing handler does to it. A timer runs
// only while it is enabled, has an interval above zero and has a handler. Some tests let Qt's
// event loop deliver the ticks, waiting up to five seconds for a condition; others call fire()
// directly, so that timing plays no part. ScriptedUi answers the error box that a throwing handler
// brings up.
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
    // Runs the event loop while it waits and returns as soon as the third firing is counted; the
    // five seconds are only the limit.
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
    // Zero stops the timer here, unlike a plain QTimer, where it means firing on every pass of the
    // event loop.
    timer->setInterval(0);
    EXPECT_FALSE(timer->isRunning());
    timer->setInterval(25);
    EXPECT_TRUE(timer->isRunning());
    timer->setEnabled(false);
    EXPECT_FALSE(timer->isRunning());
    timer->setEnabled(true);
    EXPECT_TRUE(timer->isRunning());
    // An empty handler stops the timer although it is still enabled with an interval of 25.
    timer->setOnTimer({});
    EXPECT_FALSE(timer->isRunning());
}

// The next firing comes at the moment asked, never before it, and those after it every
// Interval from that moment; a moment already past fires at once, however long the interval.
TEST(Timer, TheNextFiringComesAtTheMomentAskedThenEveryInterval) {
    using Clock = std::chrono::steady_clock;
    vcl::TComponent owner(nullptr);
    auto* timer = new vcl::TTimer(&owner);
    std::vector<Clock::time_point> firings;
    // A minute is far longer than the wait below, so the firing seen there can only come from
    // setNextFiring.
    timer->setInterval(60000);
    timer->setOnTimer([&] { firings.push_back(Clock::now()); });
    timer->setNextFiring(Clock::now() - std::chrono::seconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return firings.size() == 1; }, 5000));

    // No event loop runs between this and setNextFiring, so no tick of the new interval can slip
    // in before the moment asked.
    timer->setInterval(20);
    const Clock::time_point asked = Clock::now() + std::chrono::milliseconds(30);
    timer->setNextFiring(asked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firings.size() >= 3; }, 5000));
    // Index 0 is the firing for the past moment. If the moment asked is 30 ms from now, the next
    // two may come no earlier than 30 and 50 ms.
    EXPECT_GE(firings[1], asked);
    EXPECT_GE(firings[2], asked + std::chrono::milliseconds(20));
}

TEST(Timer, ANextFiringAskedOfAStoppedTimerIsIgnored) {
    vcl::TComponent owner(nullptr);
    auto* timer = new vcl::TTimer(&owner);
    int firings = 0;
    timer->setOnTimer([&] { ++firings; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return firings == 1; }, 5000));
    timer->setEnabled(false);
    // A moment already past: armed, the timer would be ready at the next look of the loop.
    timer->setNextFiring(std::chrono::steady_clock::now() - std::chrono::seconds(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(firings, 1);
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
    // The box shows the exception's message with a full stop added.
    ui.expectError("MIDI Output device not open.");
    timer->fire();
    EXPECT_EQ(firings, 1);
    EXPECT_TRUE(timer->isRunning());
    EXPECT_TRUE(ui.done());
}

// The handler calls fire() on its own timer; were that not skipped, it would recurse and the count
// would pass 1.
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
    // The first box used up its entry, so the second round needs its own. It shows that the
    // skipping ends even when the handler left by an exception.
    ui.expectError("MIDI Output device not open.");
    timer->fire();
    EXPECT_EQ(firings, 2);
}

// The counter lives outside the block, so the handler's reference stays valid after the owner has
// gone.
TEST(Timer, GoesWithItsOwner) {
    int firings = 0;
    {
        vcl::TComponent owner(nullptr);
        auto* timer = new vcl::TTimer(&owner);
        timer->setInterval(1);
        timer->setOnTimer([&] { ++firings; });
        EXPECT_EQ(owner.componentCount(), 1);
    }
    // The owner has deleted the timer by now, so a pass of the event loop must add nothing.
    const int atDestruction = firings;
    QCoreApplication::processEvents();
    EXPECT_EQ(firings, atDestruction);
}

} // namespace
