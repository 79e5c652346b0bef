/*
 * Exercises the popover window, starting with a table test of the static placement function. A
 * fixture then builds a window over a connected view model with reduced motion and records each
 * close reason through onClosed. The window tests present it and wait until it is exposed. They
 * check its size against popoverHeight of the view's fitting height and the screen's available
 * height. They also check dismissal by request, by Escape and by a press in another window of the
 * application, and the window's growth after its content changes.
 */
#include "ui/qt/PopoverWindow.h"

#include "ui/kit/VeltaMotion.h"
#include "ui/qt/MenuBarPopoverLogic.h"
#include "ui/qt/MenuBarPopoverView.h"

#include "ViewModelFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tovaro;
using tovaro::test::ViewModelFixture;
using Reason = PopoverWindow::CloseReason;

TEST(PopoverWindow, PlacementFollowsTheTrayIconOrTheScreensTopRightCorner)
{
    const QRect screen(0, 0, 1920, 1080);
    const QRect belowTopPanel(0, 28, 1920, 1052);
    const QSize size(348, 500);
    const int gap = PopoverWindow::anchorGap;
    const int margin = PopoverWindow::screenMargin;
    // Expected positions are worked from the anchor's centre. An icon at x 1000 and 24 wide has
    // its centre at 1012, so a 348-wide popover centred on it starts at 1012 - 174 = 838. It sits
    // gap below the icon's bottom edge at 2 + 24 = 26.
    struct Case {
        const char* name;
        QRect anchor;
        QRect available;
        QPoint topLeft;
        bool growsUpward;
    } cases[] = {
        {"under an icon of a top panel, centred on it", QRect(1000, 2, 24, 24), belowTopPanel,
            QPoint(1012 - 174, 26 + gap), false},
        {"kept on the screen at its right edge", QRect(1890, 2, 24, 24), belowTopPanel,
            QPoint(1920 - margin - 348, 26 + gap), false},
        {"kept on the screen at its left edge", QRect(4, 2, 24, 24), belowTopPanel, QPoint(margin, 26 + gap), false},
        {"above an icon of a bottom panel", QRect(1000, 1052, 24, 24), QRect(0, 0, 1920, 1048),
            QPoint(1012 - 174, 1052 - gap - 500), true},
        {"no icon geometry: the available area's top-right corner", QRect(), belowTopPanel,
            QPoint(1920 - margin - 348, 28 + margin), false},
        {"an empty icon geometry counts as none", QRect(500, 0, 0, 0), screen, QPoint(1920 - margin - 348, margin),
            false},
    };
    // Each case names itself in its failure message, so a broken row is identified.
    for (const auto& c : cases) {
        const auto place = PopoverWindow::placement(c.anchor, c.available, size);
        EXPECT_EQ(place.topLeft, c.topLeft) << c.name;
        EXPECT_EQ(place.growsUpward, c.growsUpward) << c.name;
    }
}

class PopoverWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VeltaMotion::setReduceMotion(true);
        f.connectRemote();
        // Close reasons are appended in order, so tests can check that each close is reported once
        // and why.
        window.onClosed = [this](Reason reason) { closes.push_back(reason); };
    }
    ViewModelFixture f;
    // Declared after f, so the view model and defaults it refers to already exist; members are
    // built in declaration order.
    PopoverWindow window{f.viewModel, f.defaults};
    std::vector<Reason> closes;
};

TEST_F(PopoverWindowTest, OpensAtTheFixedWidthAndTheSizingRulesHeightForItsScreen)
{
    window.present(QRect(), false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    EXPECT_EQ(window.width(), 348);
    // The expected height is derived independently: popoverHeight of the content's fitting height
    // against the screen's available height, rounded to the nearest integer.
    EXPECT_EQ(window.height(),
        std::lround(popoverHeight(window.view().fittingHeight(), static_cast<double>(available.height()))));
    // With no anchor, the position must equal placement for an empty anchor, which is the
    // available area's top-right corner less the margin.
    EXPECT_EQ(window.pos(), PopoverWindow::placement(QRect(), available, window.size()).topLeft);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    // No control starts with the focus ring.
    EXPECT_TRUE(window.focusWidget() == nullptr || window.focusWidget() == &window);
}

TEST_F(PopoverWindowTest, ARequestedCloseAndEscapeAreReportedOnceEach)
{
    window.present(QRect(), false);
    window.dismiss();
    // The second dismiss finds the window already hidden; the closes list at the end must hold
    // only one requested reason.
    window.dismiss(); // already hidden
    EXPECT_FALSE(window.isVisible());
    window.present(QRect(), true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closes, (std::vector<Reason>{Reason::requested, Reason::escape}));
}

TEST_F(PopoverWindowTest, APressInAnotherWindowOfTheApplicationClosesItButNotOneInsideIt)
{
    QWidget other;
    other.resize(200, 200);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    window.present(QRect(), false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A click inside the popover's own view must not count as outside, so it stays open and
    // nothing is reported.
    QTest::mouseClick(&window.view(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(closes.empty());
    // A press in another window of the same application closes the popover and reports
    // outsideClick.
    QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closes, (std::vector<Reason>{Reason::outsideClick}));
    // Once closed, presses elsewhere are no concern of it.
    QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(closes.size(), 1u);
}

TEST_F(PopoverWindowTest, ContentThatGrowsWhileShownGrowsTheWindowWithinTheRule)
{
    window.present(QRect(), false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int before = window.height();
    // The permission banner appears: more content.
    f.viewModel.isAccessibilityTrusted.set(false);
    f.viewModel.isEventControlGranted.set(false);
    // Flushes pending layout requests, so fittingHeight includes the banner before the window
    // resizes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.syncContentSize(true);
    const double available = QGuiApplication::primaryScreen()->availableGeometry().height();
    EXPECT_EQ(window.height(), std::lround(popoverHeight(window.view().fittingHeight(), available)));
    // The content only grew, so the height must not shrink; the width stays fixed at 348.
    EXPECT_GE(window.height(), before);
    EXPECT_EQ(window.width(), 348);
}
