// The tempo map: a stretch of time into ticks and back, across tempo changes.
#include "midi/TempoMap.h"

#include <gtest/gtest.h>
#include <limits>

namespace ringscribe {
namespace {

// 1000 microseconds a tick up to tick 100, then 2000, and 500 from tick 300.
TempoMap threeTempos() {
    return TempoMap(1000.0, {{300, 500.0}, {100, 2000.0}});
}

TEST(TempoMapTest, AdvanceCrossesEachChangeAtItsTick) {
    const TempoMap map = threeTempos();
    EXPECT_DOUBLE_EQ(map.advance(0.0, 50000.0), 50.0);
    EXPECT_DOUBLE_EQ(map.advance(0.0, 100000.0), 100.0);
    EXPECT_DOUBLE_EQ(map.advance(0.0, 150000.0), 125.0);
    EXPECT_DOUBLE_EQ(map.advance(50.0, 475000.0), 350.0);
    EXPECT_DOUBLE_EQ(map.advance(400.0, 1000.0), 402.0);
}

TEST(TempoMapTest, MicrosBetweenIsTheTimeAdvanceTakes) {
    const TempoMap map = threeTempos();
    EXPECT_DOUBLE_EQ(map.microsBetween(50.0, 350.0), 475000.0);
    EXPECT_DOUBLE_EQ(map.microsBetween(120.0, 130.0), 20000.0);
    for (const double from : {0.0, 99.5, 100.0, 250.0}) {
        EXPECT_DOUBLE_EQ(map.advance(from, map.microsBetween(from, 310.5)), 310.5) << from;
    }
    EXPECT_EQ(map.microsBetween(350.0, 50.0), 0.0);
}

TEST(TempoMapTest, OfChangesAtOneTickTheLastGivenWins) {
    const TempoMap map(1000.0, {{10, 3000.0}, {10, 2000.0}});
    EXPECT_DOUBLE_EQ(map.advance(0.0, 30000.0), 20.0);
    EXPECT_DOUBLE_EQ(map.microsBetween(0.0, 20.0), 30000.0);
}

// The changes come in file order, one track's after another's; the map takes them in tick order.
TEST(TempoMapTest, FromAStartTheTempoInForceThereHoldsFromTickZero) {
    const TempoMap map = threeTempos();
    EXPECT_EQ(map.microsPerTickAt(99.0), 1000.0);
    EXPECT_EQ(map.microsPerTickAt(100.0), 2000.0);
    EXPECT_EQ(map.microsPerTickAt(1e9), 500.0);
    const TempoMap section = map.from(200);
    EXPECT_EQ(section.microsPerTickAt(0.0), 2000.0);
    EXPECT_DOUBLE_EQ(section.microsBetween(0.0, 150.0), map.microsBetween(200.0, 350.0));
    EXPECT_EQ(map.from(300).microsPerTickAt(0.0), 500.0);
    EXPECT_EQ(map.from(50).microsPerTickAt(50.0), 2000.0);
}

// A change at a tick below 0 lies past the largest tick count, where no position comes.
TEST(TempoMapTest, AChangeAtAWrappedTickIsLeftOut) {
    const TempoMap map(1000.0, {{-20, 4000.0}, {10, 2000.0}});
    EXPECT_EQ(map.microsPerTickAt(0.0), 1000.0);
    EXPECT_DOUBLE_EQ(map.microsBetween(0.0, 20.0), 30000.0);
}

TEST(TempoMapTest, WithoutATickLengthThePositionStandsStill) {
    const TempoMap none;
    EXPECT_EQ(none.advance(5.0, 1e9), 5.0);
    EXPECT_EQ(none.microsBetween(5.0, 6.0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(none.microsBetween(5.0, 5.0), 0.0);
}

} // namespace
} // namespace ringscribe
