/*
 * Drives a real MenuBarPopoverView over a ViewModelFixture. Each test shows the view, finds child
 * widgets by object name and clicks them with QTest. It then checks the fixture's recorded calls,
 * saved configs, defaults and layout-change count, or the labels after view-model changes.
 * Dropdowns are reached through the shared VeltaDropdownCoordinator, which is dismissed after
 * every test, and motion is reduced for all tests.
 */
#include "ui/qt/MenuBarPopoverView.h"

#include "model/RemoteButtonCatalog.h"
#include "ui/UserDefaultsKeys.h"
#include "ui/kit/VeltaDropdownCoordinator.h"
#include "ui/kit/VeltaDropdownPanelView.h"
#include "ui/kit/VeltaMotion.h"
#include "ui/kit/VeltaPopupMenu.h"
#include "ui/qt/PopoverControlTile.h"
#include "ui/qt/PopoverLabel.h"

#include "ViewModelFixture.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tovaro;
using tovaro::test::ViewModelFixture;

namespace {

class PopoverViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any view exists, so widgets built later see it.
        VeltaMotion::setReduceMotion(true);
        // Trusted accessibility plus a connected remote give each test a popover with no
        // permission banner and the connected status line.
        f.viewModel.isAccessibilityTrusted.set(true);
        f.connectRemote();
    }
    void TearDown() override
    {
        // The coordinator outlives each test, so an open dropdown is dismissed before the view it
        // came from is destroyed.
        VeltaDropdownCoordinator::shared().dismiss();
        view.reset();
    }

    // Building the view is deferred to here so a test can arrange the fixture first; the wait
    // ensures the window is exposed before clicks.
    MenuBarPopoverView& show()
    {
        view = std::make_unique<MenuBarPopoverView>(f.viewModel, f.defaults);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }

    template <typename T = QAbstractButton> T* find(const char* name)
    {
        // Replaced rows go on the next turn of the event loop; let them go first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A missing child is reported by name but still returned as null, so callers assert before
        // using it.
        T* widget = view->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    void click(const char* name)
    {
        auto* button = find(name);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Clicks the row of the open dropdown whose entry has this id.
    void chooseInOpenMenu(const QString& id)
    {
        auto* panel = VeltaDropdownCoordinator::shared().activePanel();
        ASSERT_NE(panel, nullptr);
        const auto& entries = panel->state().entries();
        // The loop index is an int for rowRect; the click lands on the centre of the matching row,
        // in panel coordinates.
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            if (entries[static_cast<std::size_t>(i)].id == id) {
                QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(i).center().toPoint());
                return;
            }
        }
        // Reached only when no entry carries the id.
        FAIL() << "no entry " << id.toStdString();
    }

    ViewModelFixture f;
    std::unique_ptr<MenuBarPopoverView> view;
};

} // namespace

TEST_F(PopoverViewTest, IsThePopoversWidthAndShowsTheRemote)
{
    show();
    // Equals the popoverWidth constant checked in the logic tests.
    EXPECT_EQ(view->width(), 348);
    EXPECT_EQ(find<PopoverLabel>("deviceName")->text(), "Chromecast Remote");
    EXPECT_EQ(find<PopoverLabel>("statusLine")->text(), "已连接 · 0x0110");
    // The status line follows the view model without showing the view again.
    f.viewModel.lastActiveCode.set("0x0099");
    EXPECT_EQ(find<PopoverLabel>("statusLine")->text(), "0x0099");
}

TEST_F(PopoverViewTest, TilesWriteTheConfigurationAndRaiseTheirCallbacks)
{
    show();
    // Each tile click saves once, and the mapping tile's subtitle updates in place.
    click("mappingTile");
    EXPECT_FALSE(f.viewModel.config->enabled);
    ASSERT_EQ(f.savedConfigs.size(), 1u);
    EXPECT_EQ(find<PopoverControlTile>("mappingTile")->tile().subtitle, "已暂停");

    click("mouseTile");
    EXPECT_TRUE(f.viewModel.config->mouseModeEnabled);
    EXPECT_EQ(f.savedConfigs.size(), 2u);

    // With no driver device name set, the mic tile's command is to install the driver.
    click("micTile");
    EXPECT_EQ(f.calls, std::vector<std::string>{"installVirtualMicDriver"});
}

TEST_F(PopoverViewTest, MicrophoneTileWaitingForTheVoiceServiceOpensTheAudioSettings)
{
    f.viewModel.blackHoleDeviceName.set("Vendrel Remote Mic");
    f.viewModel.atvvState.set(ATVVConnectionState::searching);
    show();
    EXPECT_EQ(find<PopoverControlTile>("micTile")->tile().subtitle, "等待 ATVV");
    click("micTile");
    EXPECT_EQ(f.calls, std::vector<std::string>{"openPage:settings,audio"});

    f.calls.clear();
    // An install in progress disables the tile, so the click records nothing.
    f.viewModel.isInstallingVirtualMic.set(true);
    click("micTile");
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(PopoverViewTest, TheMoreMenuOpensUnderItsButtonAndItsEntriesRaiseTheirCallbacks)
{
    show();
    click("moreButton");
    ASSERT_TRUE(VeltaDropdownCoordinator::shared().isOpen());
    // Choosing an entry closes the dropdown, so the More button is clicked again before the second
    // choice.
    chooseInOpenMenu("restart");
    EXPECT_FALSE(VeltaDropdownCoordinator::shared().isOpen());
    click("moreButton");
    chooseInOpenMenu("permissions");
    EXPECT_EQ(f.calls, (std::vector<std::string>{"restartMonitors", "openPage:settings,permissions"}));
}

TEST_F(PopoverViewTest, TheProfileMenuChecksTheCurrentProfileAndAppliesTheChosenOne)
{
    show();
    click("profileTile");
    auto* panel = VeltaDropdownCoordinator::shared().activePanel();
    ASSERT_NE(panel, nullptr);
    const auto& entries = panel->state().entries();
    ASSERT_EQ(entries.size(), RemoteButtonCatalog::batchProfiles().size());
    // The fixture's default bindings match the first profile, so that entry is the checked one.
    EXPECT_TRUE(entries[0].checked);
    EXPECT_EQ(entries[0].id, "default");
    chooseInOpenMenu("clear-all");
    // The view only reports the choice; the config stays unchanged until the delegate applies it.
    EXPECT_EQ(f.calls, std::vector<std::string>{"applyBatchProfile:clear-all"});

    // The delegate applies it; the tile follows the configuration.
    f.viewModel.config.modify(
        [](AppConfig& c) { c.bindings = RemoteButtonCatalog::batchProfile("clear-all")->makeBindings(); });
    EXPECT_EQ(find<PopoverControlTile>("profileTile")->tile().subtitle, "已清空");
}

TEST_F(PopoverViewTest, DrawerPillsStoreTheTabAndAskForANewLayout)
{
    f.defaults.setString(defaultsKeys::popoverDrawerTab, "keymap");
    show();
    // A stored keymap tab shows the cheat sheet from the start.
    EXPECT_NE(view->findChild<QWidget*>("cheatSheet"), nullptr);
    int before = f.layoutChanges;
    click("keymapPill");
    EXPECT_EQ(f.defaults.stringValue(defaultsKeys::popoverDrawerTab), "none");
    click("signalsPill");
    EXPECT_EQ(f.defaults.stringValue(defaultsKeys::popoverDrawerTab), "signals");
    EXPECT_EQ(f.layoutChanges, before + 2);
    // With an empty log, the signals drawer shows its placeholder label.
    EXPECT_EQ(find<PopoverLabel>("noSignals")->text(), "暂无按键或蓝牙信号");
    click("drawerOpenButton");
    EXPECT_EQ(f.calls, std::vector<std::string>{"openPage:diagnostics"});
}

TEST_F(PopoverViewTest, ThePermissionBannerAppearsWithAnIssueAndItsButtonActs)
{
    show();
    EXPECT_FALSE(find<QWidget>("permissionBanner")->isVisible());
    int before = f.layoutChanges;
    // Untrusted with event posting granted gives the relaunch row, so the banner button reads the
    // relaunch text.
    f.viewModel.isAccessibilityTrusted.set(false);
    f.viewModel.isEventControlGranted.set(true);
    EXPECT_TRUE(find<QWidget>("permissionBanner")->isVisible());
    EXPECT_GT(f.layoutChanges, before);
    auto* button = find<QAbstractButton>("permissionButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "重启");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(f.calls, std::vector<std::string>{"relaunchApp"});
}

TEST_F(PopoverViewTest, RouteStripAndFooterButtonsRaiseTheirCallbacks)
{
    show();
    // autoSwitchToggle writes the config and records no call; openMainWindow and liveRemote both
    // open the overview page.
    click("routeButton");
    click("autoSwitchToggle");
    click("statusButton");
    click("openMainWindow");
    click("liveRemote");
    click("quitButton");
    EXPECT_FALSE(f.viewModel.config->autoSwitchDefaultInput);
    EXPECT_EQ(f.calls,
        (std::vector<std::string>{"openPage:settings,audio", "openPage:settings,permissions", "openPage:overview",
            "openPage:overview", "quit"}));
    EXPECT_EQ(find("quitButton")->toolTip(), "退出 Tovaro (⌘Q)");
}

TEST_F(PopoverViewTest, ConfigurationChangesFromElsewhereAskForANewLayout)
{
    show();
    int before = f.layoutChanges;
    // A config change asks for one layout; a mic level change asks for none.
    f.viewModel.config.modify([](AppConfig& c) { c.enabled = false; });
    EXPECT_EQ(f.layoutChanges, before + 1);
    f.viewModel.micLevel.set(0.3f);
    EXPECT_EQ(f.layoutChanges, before + 1);
}

TEST_F(PopoverViewTest, TheAppearanceModeChoosesThePalette)
{
    show();
    // A light environment without high contrast.
    view->setEnvironment(false, false);
    EXPECT_FALSE(view->isDark());
    // An explicit dark mode overrides the light environment.
    f.viewModel.appearanceMode.set(VeltaAppearanceMode::dark);
    EXPECT_TRUE(view->isDark());
    f.viewModel.appearanceMode.set(VeltaAppearanceMode::system);
    // Back in system mode, the dark environment decides, and the second flag turns on high
    // contrast.
    view->setEnvironment(true, true);
    EXPECT_TRUE(view->isDark());
    EXPECT_TRUE(view->palette().highContrast);
    // The rebuilt controls still act.
    click("mouseTile");
    EXPECT_TRUE(f.viewModel.config->mouseModeEnabled);
}
