/*
 * Checks FitWindowBounds against two side-by-side screens and a 300 by 200 minimum. A table of
 * cases pairs the bounds asked for with the bounds expected back: windows on, across and off the
 * screens, zero, negative and huge sizes, and INT_MAX and INT_MIN positions. Two more tests cover
 * a minimum larger than the only screen, which yields that screen's rect, and an empty screen
 * list, which returns the bounds untouched.
 */
#include <gtest/gtest.h>

#include <climits>

#include "app/WindowPlacement.h"

namespace scrivello {
namespace {

// Two screens side by side, the primary one first, and a window's minimum size.
const QList<QRect> kScreens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
// Only zero or negative sizes are raised to this minimum; the last case keeps a 10 by 10 window as
// asked.
const QSize kMinimum(300, 200);

// An off-screen window is pulled against the nearest screen's far edge. Left 5000 becomes 3200 -
// 644 = 2556 on the second screen. Top 3000 under the primary becomes 1080 - 579 = 501, and top
// 1050 on the shorter second screen becomes 1024 - 579 = 445.
TEST(WindowPlacementTest, BoundsComeOntoTheNearestScreenWithUsableSizes) {
    const struct {
        const char* Name;
        TWindowBounds Bounds;
        TWindowBounds Expected;
    } cases[] = {
        {"on the primary screen", {100, 100, 644, 579}, {100, 100, 644, 579}},
        {"on the second screen", {2000, 50, 644, 579}, {2000, 50, 644, 579}},
        {"across both screens", {1700, 100, 644, 579}, {1700, 100, 644, 579}},
        {"partly off the left edge", {-300, 100, 644, 579}, {-300, 100, 644, 579}},
        {"only a sliver on screen", {-620, 100, 644, 579}, {0, 100, 644, 579}},
        {"wholly right of every screen", {5000, 100, 644, 579}, {2556, 100, 644, 579}},
        {"wholly below the primary screen", {100, 3000, 644, 579}, {100, 501, 644, 579}},
        {"wholly above and left", {-5000, -5000, 644, 579}, {0, 0, 644, 579}},
        {"below the shorter second screen", {2500, 1050, 644, 579}, {2500, 445, 644, 579}},
        {"zero size", {100, 100, 0, 0}, {100, 100, 300, 200}},
        {"zero size at the edge", {1800, 1000, 0, 0}, {1620, 880, 300, 200}},
        {"negative size", {100, 100, -99999, -5}, {100, 100, 300, 200}},
        {"huge size", {100, 100, 99999999, 99999999}, {0, 0, 1920, 1080}},
        {"huge size on the second screen", {2000, 10, 99999999, 2000}, {1920, 0, 1280, 1024}},
        {"largest left, negative width", {INT_MAX, 100, -99999, 579}, {2900, 100, 300, 579}},
        {"largest left and huge width",
         {INT_MAX, INT_MAX, 99999999, INT_MAX},
         {1920, 0, 1280, 1024}},
        {"smallest left and top", {INT_MIN, INT_MIN, 644, 579}, {0, 0, 644, 579}},
        {"minimum larger than asked", {100, 100, 10, 10}, {100, 100, 10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FitWindowBounds(c.Bounds, kScreens, kMinimum), c.Expected);
    }
}

TEST(WindowPlacementTest, MinimumLargerThanTheScreenGivesTheScreen) {
    EXPECT_EQ(FitWindowBounds({0, 0, 0, 0}, {QRect(0, 0, 640, 480)}, QSize(1000, 900)),
              (TWindowBounds{0, 0, 640, 480}));
}

TEST(WindowPlacementTest, NoScreenKeepsTheBounds) {
    EXPECT_EQ(FitWindowBounds({INT_MAX, 5, -1, 0}, {}, kMinimum),
              (TWindowBounds{INT_MAX, 5, -1, 0}));
}

}  // namespace
}  // namespace scrivello
