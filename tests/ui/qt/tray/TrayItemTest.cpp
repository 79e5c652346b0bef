// The menu-bar item on a desktop with a tray: a StatusNotifierItem that registers with the tray
// host of the test's own (tray_host.py), shows the state's picture and the tool tip "Tovaro", and
// whose click, as the host reports it, opens and closes the popover.
#include "platform/qt/QtMainQueue.h"
#include "ui/kit/VeltaMotion.h"
#include "ui/qt/ApplicationWindows.h"

#include "../ViewModelFixture.h"
#include "TrayPlace.h"
#include "support/qt/EventLoopWait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace tovaro;
using tovaro::test::TrayPlace;
using tovaro::test::ViewModelFixture;
using tovaro::testing::runEventsUntil;

namespace {

class TrayItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VeltaMotion::setReduceMotion(true);
        place = TrayPlace::current;
        ASSERT_NE(place, nullptr);
        place->listen();
        windows.onStatusItemClicked = [this] {
            if (windows.isPopoverShown())
                windows.closePopover();
            else
                windows.showPopover(true);
        };
    }

    // The host's next report of `event` (reports of other kinds are passed over).
    std::optional<nlohmann::json> waitFor(const std::string& event, double timeoutSeconds = 30)
    {
        std::optional<nlohmann::json> found;
        runEventsUntil(
            [&] {
                while (auto report = place->takeReport()) {
                    if (report->at("event") == "error") ADD_FAILURE() << report->dump();
                    if (report->at("event") == event) {
                        found = std::move(report);
                        return true;
                    }
                }
                return false;
            },
            timeoutSeconds);
        return found;
    }

    // Asks the host without waiting for its answer: the host calls back into this process.
    void tellHost(const char* method, const QVariantList& arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.kde.StatusNotifierWatcher", "/TestTrayHost", "org.tovaro.TestTrayHost", method);
        call.setArguments(arguments);
        calls.push_back(QDBusConnection::sessionBus().asyncCall(call));
    }

    void TearDown() override
    {
        // Every answer of the host is in before the next test (or the end of the program).
        EXPECT_TRUE(runEventsUntil(
            [&] {
                return std::all_of(
                    calls.begin(), calls.end(), [](const QDBusPendingCall& call) { return call.isFinished(); });
            },
            30));
    }

    std::optional<nlohmann::json> readItem()
    {
        tellHost("ReadItem");
        return waitFor("item");
    }

    TrayPlace* place = nullptr;
    std::vector<QDBusPendingCall> calls;
    QtMainQueue queue;
    ViewModelFixture f;
    ApplicationWindows windows{queue, f.viewModel, f.defaults};
};

} // namespace

TEST_F(TrayItemTest, TheItemRegistersWithTheTrayShowingItsToolTipAndTheStatesPicture)
{
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    windows.setupStatusItem();
    ASSERT_TRUE(waitFor("registered"));
    EXPECT_TRUE(windows.statusItem().isVisible());
    const auto disconnected = readItem();
    ASSERT_TRUE(disconnected);
    EXPECT_EQ(disconnected->at("toolTip"), "Tovaro");
    EXPECT_EQ(disconnected->at("status"), "Active");
    ASSERT_FALSE(disconnected->at("icons").empty());

    // Streaming: another picture (its own colours and the red mark).
    f.connectRemote();
    f.viewModel.isMicStreaming.set(true);
    windows.updateStatusIcon();
    EXPECT_EQ(windows.statusItem().state(), RemoteMenuBarState::streaming);
    const auto streaming = readItem();
    ASSERT_TRUE(streaming);
    ASSERT_FALSE(streaming->at("icons").empty());
    EXPECT_NE(streaming->at("icons"), disconnected->at("icons"));
}

TEST_F(TrayItemTest, TheTraysClickOpensThePopoverAtTheScreensCornerAndTheNextOneClosesIt)
{
    windows.setupStatusItem();
    ASSERT_TRUE(waitFor("registered"));
    tellHost("Activate", {0, 0});
    ASSERT_TRUE(runEventsUntil([&] { return windows.isPopoverShown(); }, 30));
    // A StatusNotifierItem is told no place on the screen: the popover takes the corner.
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    PopoverWindow& popover = windows.popover();
    EXPECT_EQ(popover.width(), 348);
    EXPECT_EQ(popover.geometry().right(), available.right() - PopoverWindow::screenMargin);
    EXPECT_EQ(popover.geometry().top(), available.top() + PopoverWindow::screenMargin);
    ASSERT_TRUE(waitFor("activated"));

    tellHost("Activate", {0, 0});
    EXPECT_TRUE(runEventsUntil([&] { return !windows.isPopoverShown(); }, 30));
}
