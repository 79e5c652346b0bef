/*
 * Tests VeltaTrafficLights, the close, minimise and zoom buttons placed in a window's toolbar
 * band. It covers the static layout function that positions them and returns the clearance for
 * toolbar content, and VeltaTrafficLightPin, which reports the clearance again when the window
 * changes. It also tests the scroll view's toolbar fade curve. The windows are plain QWidgets that
 * own the children created with new.
 */
#include "ui/kit/VeltaTrafficLights.h"

#include "ui/kit/VeltaMetrics.h"
#include "ui/kit/VeltaScrollView.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace tovaro;

TEST(VeltaTrafficLights, LayoutCentresTheButtonsInTheBandAndReturnsTheClearance)
{
    QWidget window;
    window.resize(860, 580);
    // Other children of the window come first; only the buttons' group is laid out.
    auto* content = new QWidget(&window);
    content->setGeometry(0, 0, 860, 580);
    auto* lights = new VeltaTrafficLights(&window);
    double clearance = VeltaTrafficLights::layout(&window, VeltaMetrics::trafficLightX, VeltaMetrics::toolbarHeight);
    // 18 + 12 + 2 × 20 − 40, rounded up.
    EXPECT_EQ(clearance, 30);
    // The buttons are 20 points apart from x = 18. A y of 20 centres a 12-point button in the
    // 52-point band: (52 − 12) / 2.
    EXPECT_EQ(lights->button(VeltaTrafficLights::Role::close)->pos(), QPoint(18, 20));
    EXPECT_EQ(lights->button(VeltaTrafficLights::Role::minimise)->pos(), QPoint(38, 20));
    EXPECT_EQ(lights->button(VeltaTrafficLights::Role::zoom)->pos(), QPoint(58, 20));
    EXPECT_EQ(lights->height(), 52);
    EXPECT_EQ(content->geometry(), QRect(0, 0, 860, 580));
}

TEST(VeltaTrafficLights, WithoutButtonsTheDefaultClearanceAndInFullScreenTwenty)
{
    QWidget bare;
    // With no buttons, layout returns defaultClearance. In full screen it returns 20 even though
    // buttons exist.
    EXPECT_EQ(VeltaTrafficLights::layout(&bare, 18, 52), VeltaMetrics::defaultClearance);
    QWidget full;
    new VeltaTrafficLights(&full);
    full.setWindowState(Qt::WindowFullScreen);
    EXPECT_EQ(VeltaTrafficLights::layout(&full, 18, 52), 20);
}

TEST(VeltaTrafficLights, TheCloseButtonClosesItsWindow)
{
    QWidget window;
    auto* lights = new VeltaTrafficLights(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(lights->button(VeltaTrafficLights::Role::close), Qt::LeftButton);
    // Clicking close hides the window.
    EXPECT_FALSE(window.isVisible());
}

TEST(VeltaTrafficLightPin, ReportsTheClearanceWhenTheWindowChanges)
{
    QWidget window;
    new VeltaTrafficLights(&window);
    std::vector<double> reported;
    // The callback collects each clearance. Applying the pin, then resizing and showing, gives at
    // least two reports, all 30, because the clearance does not depend on the window's width.
    VeltaTrafficLightPin pin(&window, [&](double clearance) { reported.push_back(clearance); });
    pin.apply();
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_GE(reported.size(), 2u);
    for (double clearance : reported) EXPECT_EQ(clearance, 30);
}

TEST(VeltaScrollView, TheToolbarFadeFollowsTheScrollOffsetUpTo18Points)
{
    // The opacity is the offset divided by 18, clamped to 0 to 1: 9 gives 0.5, 40 gives 1 and −5
    // gives 0.
    const std::vector<std::pair<double, double>> rows{{0, 0}, {9, 0.5}, {18, 1}, {40, 1}, {-5, 0}};
    for (auto [offset, opacity] : rows) EXPECT_DOUBLE_EQ(VeltaScrollView::fadeOpacity(offset), opacity) << offset;
}
