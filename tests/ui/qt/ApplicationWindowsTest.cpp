/*
 * Drives ApplicationWindows and StatusItemController with a ManualMainQueue and counts the
 * callbacks they fire. The aim is to check how the popover, the settings window and the tray item
 * affect one another. Before each test the fixture wires every callback of the windows object to a
 * counter or list and turns reduced motion on. Time passes only when a test calls queue.advance,
 * so the click-suppression and retry windows are measured in advanced seconds rather than wall
 * time. The fixture's tray check always answers false, so its status item never gets a tray icon.
 * The last test builds its own controller with a check it can switch.
 */
#include "ui/qt/ApplicationWindows.h"

#include "core/ManualMainQueue.h"
#include "ui/kit/VeltaMotion.h"
#include "ui/qt/RemoteMenuBarIcon.h"

#include "ViewModelFixture.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

using namespace tovaro;
using tovaro::test::ViewModelFixture;

namespace {

class ApplicationWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any window is shown, since the tests read popover visibility right after show
        // and close calls.
        VeltaMotion::setReduceMotion(true);
        windows.onStatusItemClicked = [this] { ++clicks; };
        windows.onPopoverClosed = [this] { ++popoverCloses; };
        windows.onSettingsWindowClosed = [this] { ++settingsCloses; };
        windows.onStatusItemAvailabilityChanged = [this](bool visible) { availability.push_back(visible); };
    }
    ManualMainQueue queue;
    ViewModelFixture f;
    // The offscreen platform has no tray.
    ApplicationWindows windows{queue, f.viewModel, f.defaults, ApplicationWindows::Options{{}, [] { return false; }}};
    int clicks = 0;
    int popoverCloses = 0;
    int settingsCloses = 0;
    // Each availability report in the order it arrived; one setup without a tray yields exactly
    // {false}.
    std::vector<bool> availability;
};

} // namespace

// Closing the settings window only hides it: the second open returns the same SettingsWindow
// pointer. The single popover close counted shows that opening settings closed the popover through
// its normal close path.
TEST_F(ApplicationWindowsTest, OpeningTheSettingsWindowClosesThePopoverAndKeepsTheWindow)
{
    windows.showPopover(false);
    ASSERT_TRUE(windows.isPopoverShown());
    windows.openSettingsWindow(true);
    EXPECT_FALSE(windows.isPopoverShown());
    EXPECT_EQ(popoverCloses, 1);
    SettingsWindow* first = windows.settingsWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(windows.isSettingsWindowVisible());
    first->close();
    EXPECT_EQ(settingsCloses, 1);
    EXPECT_FALSE(windows.isSettingsWindowVisible());
    windows.openSettingsWindow(false);
    EXPECT_EQ(windows.settingsWindow(), first);
    EXPECT_TRUE(windows.isSettingsWindowVisible());
}

// The press that dismisses the popover and the tray activation it causes arrive as two separate
// events. An activation shortly after such an outside-click close is swallowed. The next
// activation, one that comes 0.5 s later, and one after a close the application asked for each
// count as a click.
TEST_F(ApplicationWindowsTest, TheTrayClickThatClosedThePopoverDoesNotOpenItAgain)
{
    QWidget elsewhere;
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    windows.showPopover(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&windows.popover()));
    // The press on the tray icon is outside the popover: it closes it, then the tray reports it.
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    ASSERT_FALSE(windows.isPopoverShown());
    // 0.3 s after the outside-click close is still inside the window in which the tray's report is
    // taken as part of that same press.
    queue.advance(0.3);
    windows.statusItem().onActivated();
    EXPECT_EQ(clicks, 0);
    // The next click is a click of its own.
    windows.statusItem().onActivated();
    EXPECT_EQ(clicks, 1);
    // So is one that comes later than a click's own report would.
    windows.showPopover(true);
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    // 0.5 s is past that window, so this activation becomes the second counted click.
    queue.advance(0.5);
    windows.statusItem().onActivated();
    EXPECT_EQ(clicks, 2);
    // A close the application asked for makes no such exception.
    windows.showPopover(false);
    windows.closePopover();
    windows.statusItem().onActivated();
    EXPECT_EQ(clicks, 3);
}

// With the fixture's check answering false, setup leaves the item hidden with no QSystemTrayIcon
// and reports unavailability once; the popover still opens.
TEST_F(ApplicationWindowsTest, WithoutATrayTheItemSaysSoAndKeepsAsking)
{
    windows.setupStatusItem();
    EXPECT_FALSE(windows.statusItem().isVisible());
    EXPECT_EQ(availability, (std::vector<bool>{false}));
    EXPECT_EQ(windows.statusItem().trayIcon(), nullptr);
    // Everything stays reachable without it.
    windows.showPopover(false);
    EXPECT_TRUE(windows.isPopoverShown());
}

// updateStatusIcon is called after each view-model change. The state then reads disconnected, then
// connected after connectRemote, then streaming once isMicStreaming is true.
TEST_F(ApplicationWindowsTest, TheIconFollowsTheViewModelsState)
{
    windows.setupStatusItem();
    EXPECT_EQ(windows.statusItem().state(), RemoteMenuBarState::disconnected);
    f.connectRemote();
    windows.updateStatusIcon();
    EXPECT_EQ(windows.statusItem().state(), RemoteMenuBarState::connected);
    f.viewModel.isMicStreaming.set(true);
    windows.updateStatusIcon();
    EXPECT_EQ(windows.statusItem().state(), RemoteMenuBarState::streaming);
    // The streaming picture keeps its own colours (its red mark); a template takes the panel's.
    const QImage streaming = windows.statusItem().icon().pixmap(QSize(20, 18)).toImage();
    // Scans the 20×18 pixmap for any mostly opaque pixel with high red and low green, the red mark
    // a panel-tinted template would lose.
    bool red = false;
    for (int y = 0; y < streaming.height(); ++y)
        for (int x = 0; x < streaming.width(); ++x) {
            const QColor c = streaming.pixelColor(x, y);
            if (c.alpha() > 128 && c.red() > 180 && c.green() < 120) red = true;
        }
    EXPECT_TRUE(red);
}

// Setup asks once and fails, and every retryInterval asks again. After available turns true, the
// tray is taken only when the next full interval completes, which is the fifth ask. Retrying then
// stops and availability changes are reported as {false, true}.
TEST(StatusItemController, ATrayThatAppearsLaterIsTakenAtTheNextAttempt)
{
    ManualMainQueue queue;
    bool available = false;
    int asked = 0;
    StatusItemController item(queue, [&] {
        ++asked;
        return available;
    });
    std::vector<bool> changes;
    item.onAvailabilityChanged = [&](bool visible) { changes.push_back(visible); };
    item.setup();
    EXPECT_EQ(item.trayIcon(), nullptr);
    EXPECT_TRUE(item.isRetrying());
    // One ask at setup plus three retries gives 4.
    queue.advance(StatusItemController::retryInterval * 3);
    EXPECT_EQ(asked, 4);
    available = true;
    queue.advance(StatusItemController::retryInterval - 0.01);
    // 0.01 s short of the interval, no new ask has happened yet; the final 0.01 completes it.
    EXPECT_EQ(item.trayIcon(), nullptr);
    queue.advance(0.01);
    ASSERT_NE(item.trayIcon(), nullptr);
    EXPECT_FALSE(item.isRetrying());
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    EXPECT_EQ(item.trayIcon()->toolTip(), "Tovaro");
    // Its menu keeps every function reachable on trays that keep left clicks to themselves.
    ASSERT_NE(item.menu(), nullptr);
    QStringList entries;
    for (QAction* action : item.menu()->actions())
        if (!action->isSeparator()) entries << action->text();
    // Only non-separator actions are compared, so the separators' placement doesn't affect this
    // check.
    EXPECT_EQ(entries, (QStringList{"显示面板", "打开设置…", "退出"}));
    queue.advance(10);
    // Ten more seconds add no ask once the tray icon exists.
    EXPECT_EQ(asked, 5); // no more asking once it is there
}
