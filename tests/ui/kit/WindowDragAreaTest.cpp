#include "ui/kit/WindowDragArea.h"

#include <QTest>

#include <gtest/gtest.h>

using tovaro::WindowDragArea;

// The window system moves the window; the area never moves it by hand. The offscreen platform
// offers no system move, so a press there leaves the window where it is.
TEST(WindowDragArea, APressAsksTheWindowSystemAndNeverMovesTheWindowItself)
{
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 300, 200);
    auto* band = new WindowDragArea(&window);
    band->setGeometry(0, 0, 300, 52);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPoint before = window.pos();
    QTest::mousePress(band, Qt::LeftButton, {}, QPoint(150, 20));
    QTest::mouseMove(band, QPoint(200, 40));
    QTest::mouseRelease(band, Qt::LeftButton, {}, QPoint(200, 40));
    EXPECT_FALSE(band->lastPressStartedMove());
    EXPECT_EQ(window.pos(), before);
}
