/*
 * Tests VeltaDropdownLayout::compute, which takes menu entries, a style, a minimum width, a
 * maximum body height, a trailing-alignment flag, the anchor rectangle and an optional screen
 * area, and returns the menu's size and placement. The cases cover content and body heights with
 * scrolling, the choice of width, opening below or above the anchor, the side margins, and the
 * fallback area when no screen is given. Each check makes a single compute call and reads fields
 * of the returned layout.
 */
#include "ui/kit/VeltaDropdownLayout.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tovaro;

namespace {

// Builds count plain entries with ids "0", "1" and so on, all titled "Item" and with no action, so
// a layout's height depends only on the count and the style.
std::vector<VeltaMenuEntry> items(int count)
{
    std::vector<VeltaMenuEntry> entries;
    for (int i = 0; i < count; ++i) entries.push_back(VeltaMenuEntry::item(QString::number(i), "Item", "", nullptr));
    return entries;
}

// The screen area used by every case that does not pass its own.
const QRectF screen(0, 0, 1440, 900);

} // namespace

TEST(VeltaDropdownLayout, HeightScrollsBeyondTheMaximumAndCountsSeparatorsAsNinePoints)
{
    struct Row {
        int items;
        int separators;
        VeltaDropdownStyle style;
        double content, body;
        bool scrolls;
    };
    // Worked numbers: select items are 35 points, so 9 items give 315 and 12 give 420, which
    // exceeds the 330 cap and scrolls. Action items are 33 points and a separator 9, so 4 × 33 + 9
    // = 141. An empty action list has no content but still gets a 32-point body.
    const std::vector<Row> rows{
        {12, 0, VeltaDropdownStyle::select, 420, 330, true},
        {9, 0, VeltaDropdownStyle::select, 315, 315, false},
        {4, 1, VeltaDropdownStyle::action, 4 * 33 + 9, 4 * 33 + 9, false},
        {0, 0, VeltaDropdownStyle::action, 0, 32, false},
    };
    for (const auto& row : rows) {
        auto entries = items(row.items);
        // Separators go after the items, which is enough here because only their count enters the
        // height.
        for (int i = 0; i < row.separators; ++i) entries.push_back(VeltaMenuEntry::separator("sep"));
        auto layout
            = VeltaDropdownLayout::compute(entries, row.style, 160, 330, false, QRectF(100, 100, 80, 24), screen);
        EXPECT_EQ(layout.contentHeight, row.content) << row.items;
        EXPECT_EQ(layout.bodyHeight, row.body) << row.items;
        EXPECT_EQ(layout.needsScroll, row.scrolls) << row.items;
    }
}

TEST(VeltaDropdownLayout, WidthIsTheWidestOfMinimumAnchorAnd160)
{
    // The minimum width is 100, below 160, so the result is 160.
    EXPECT_EQ(VeltaDropdownLayout::compute(
                  items(1), VeltaDropdownStyle::select, 100, 330, false, QRectF(0, 0, 50, 20), screen)
                  .width,
        160);
    // A minimum width of 224 is above 160 and the 50-point anchor, so it wins.
    EXPECT_EQ(VeltaDropdownLayout::compute(
                  items(1), VeltaDropdownStyle::select, 224, 330, false, QRectF(0, 0, 50, 20), screen)
                  .width,
        224);
    // A 300-point anchor is wider than both the minimum and 160, so the menu takes the anchor's
    // width.
    EXPECT_EQ(VeltaDropdownLayout::compute(
                  items(1), VeltaDropdownStyle::select, 168, 330, false, QRectF(0, 0, 300, 20), screen)
                  .width,
        300);
}

TEST(VeltaDropdownLayout, OpensBelowTheAnchorOrAboveItNearTheBottomOfTheScreen)
{
    // Three items of 35 points: body 105, menu 115.
    auto below = VeltaDropdownLayout::compute(
        items(3), VeltaDropdownStyle::select, 160, 330, false, QRectF(200, 100, 80, 24), screen);
    // The menu sits 6 below the anchor's bottom (124 + 6 = 130) at the anchor's left edge. Its
    // height is the 105 body plus 10. The integer panel frame reaches 24 past the menu on each
    // side, 10 above it and 34 below it.
    EXPECT_EQ(below.menu, QRectF(200, 130, 160, 115));
    EXPECT_EQ(below.panelFrame, QRect(176, 120, 208, 159));

    auto above = VeltaDropdownLayout::compute(
        items(3), VeltaDropdownStyle::select, 160, 330, false, QRectF(200, 800, 80, 24), screen);
    // Below the anchor the menu would end at 830 + 115 = 945, past the 900-point screen, so it
    // opens above: 6 points above the anchor's top, less the menu's height.
    EXPECT_EQ(above.menu.top(), 800 - 6 - 115);

    // No room either way on a short screen: as low as the screen allows.
    auto squeezed = VeltaDropdownLayout::compute(
        items(3), VeltaDropdownStyle::select, 160, 330, false, QRectF(200, 60, 80, 24), QRectF(0, 0, 800, 200));
    // Below needs 90 + 115 = 205, beyond 200 − 10, and above would start at 60 − 6 − 115 < 0, so
    // the bottom is held 10 points inside the screen.
    EXPECT_EQ(squeezed.menu.bottom(), 200 - 10);
}

TEST(VeltaDropdownLayout, StaysEightPointsInsideTheScreenSidesAndAlignsTrailingEdges)
{
    auto trailing = VeltaDropdownLayout::compute(
        items(2), VeltaDropdownStyle::action, 168, 330, true, QRectF(600, 100, 25, 25), screen);
    // With trailing alignment the menu's right edge meets the anchor's right edge (600 + 25).
    EXPECT_EQ(trailing.menu.right(), 625);
    auto nearRight = VeltaDropdownLayout::compute(
        items(2), VeltaDropdownStyle::action, 168, 330, false, QRectF(1400, 100, 25, 25), screen);
    // Left-aligned at 1400, the 168-wide menu would end at 1568, so it is pushed back to 8 points
    // inside the right side.
    EXPECT_EQ(nearRight.menu.right(), 1440 - 8);
    auto nearLeft = VeltaDropdownLayout::compute(
        items(2), VeltaDropdownStyle::action, 168, 330, true, QRectF(2, 100, 25, 25), screen);
    // Trailing alignment at an anchor whose right edge is 27 would give a negative left edge, so
    // the menu is clamped to 8.
    EXPECT_EQ(nearLeft.menu.left(), 8);
}

TEST(VeltaDropdownLayout, WithoutAScreenUsesA1920By1080Area)
{
    auto layout = VeltaDropdownLayout::compute(
        items(3), VeltaDropdownStyle::select, 160, 330, false, QRectF(1900, 1000, 20, 20), std::nullopt);
    // In the 1920 × 1080 fallback, the right edge clamps to 1912. Below the anchor, 1020 + 6 + 115
    // overflows the area, so the menu opens above and ends 6 points above the anchor's top.
    EXPECT_EQ(layout.menu.right(), 1920 - 8);
    EXPECT_EQ(layout.menu.bottom(), 1000 - 6);
}
