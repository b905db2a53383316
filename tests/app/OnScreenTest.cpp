// Tests of where a window's frame stands on the desktop's screens.
#include "app/OnScreen.h"

#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

namespace ringscribe::test {
namespace {

// A laptop's screen with a panel at its top, and a second screen to its right.
const QRect laptop(0, 24, 1280, 776);
const QRect second(1280, 0, 1920, 1080);

struct PlaceCase : NamedCase {
    QRect frame;
    std::vector<QRect> screens;
    QPoint expected;
};

class OnScreens : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(OnScreens, KeepsTheFrameWhereItIsOrMovesItAsLittleAsItCanOntoTheBestScreen) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(onScreens(c.frame, c.screens), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, OnScreens,
    ::testing::Values(
        PlaceCase{{"WholeOnItsScreenStays"}, {403, 215, 200, 420}, {laptop}, {403, 215}},
        PlaceCase{
            {"WholeOnTheSecondScreenStays"}, {2000, 500, 200, 420}, {laptop, second}, {2000, 500}},
        // Twice the size at scale 2 on a small screen: up until the bottom fits.
        PlaceCase{
            {"PastTheBottomMovesUp"}, {403, 430, 376, 778}, {QRect(0, 0, 960, 1000)}, {403, 222}},
        PlaceCase{{"UnderThePanelMovesDown"}, {100, 0, 200, 420}, {laptop}, {100, 24}},
        // Mostly on the second screen: it goes whole onto that one.
        PlaceCase{{"AcrossTwoScreensGoesToTheOneHoldingMost"},
                  {1200, 100, 200, 420},
                  {laptop, second},
                  {1280, 100}},
        // Remembered on a screen since removed: onto the primary screen.
        PlaceCase{{"OffEveryScreenComesOntoThePrimary"},
                  {5000, -4000, 200, 420},
                  {laptop, second},
                  {1080, 24}},
        // Taller than the screen: its top, with the title bar, stays on the screen.
        PlaceCase{
            {"LargerThanTheScreenKeepsItsTopLeftOn"}, {100, 300, 200, 900}, {laptop}, {100, 24}},
        PlaceCase{{"NoScreenLeavesItWhereItIs"}, {403, 215, 200, 420}, {}, {403, 215}}),
    CaseName());

} // namespace
} // namespace ringscribe::test
