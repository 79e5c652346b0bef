/*
 * Table-driven checks of the pure functions behind the menu bar popover. Each function reads a
 * ViewModelFixture's view model, and sometimes its defaults store, and returns a plain value such
 * as a state, a status line, a chip, a tile, a route, a list of rows or a size. Most tests build a
 * fresh fixture for each row, run the row's arrange step and compare each field, tagging any
 * failure with the row name. The last tests drive perform and toggleDrawer. These write to the
 * config or the defaults store, and to the fixture's recorded calls, saved configs and
 * layout-change count.
 */
#include "ui/qt/MenuBarPopoverLogic.h"

#include "model/RemoteButtonCatalog.h"
#include "ui/UserDefaultsKeys.h"
#include "ui/qt/RemoteMenuBarState.h"

#include "ViewModelFixture.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

using namespace tovaro;
using tovaro::test::ViewModelFixture;

namespace {

// A row of a table: a name, how to set the view model up, and what to expect.
struct Arrangement {
    // Streamed after each failed expectation so the failing table row can be told apart.
    const char* name;
    // Receives a freshly built fixture; rows that need nothing use an empty lambda.
    std::function<void(ViewModelFixture&)> arrange;
};

// Edits go through config.modify, which on its own adds nothing to savedConfigs: the bridge case
// in the toggle test calls it before perform and still sees only one save.
void setConfig(ViewModelFixture& f, const std::function<void(AppConfig&)>& edit)
{
    f.viewModel.config.modify(edit);
}

} // namespace

TEST(RemoteMenuBarState, TheFirstMatchingStateWins)
{
    struct Row {
        Arrangement setup;
        RemoteMenuBarState expected;
    };
    // Rows show the priority: streaming, whether manual or hands-free, beats paused; paused beats
    // mouse mode; mouse mode beats connected. A ready voice service alone counts as connected.
    const std::vector<Row> rows{
        {{"nothing", [](auto&) {}}, RemoteMenuBarState::disconnected},
        {{"remote", [](auto& f) { f.connectRemote(); }}, RemoteMenuBarState::connected},
        {{"voice ready", [](auto& f) { f.viewModel.atvvState.set(ATVVConnectionState::ready); }},
            RemoteMenuBarState::connected},
        {{"mouse mode", [](auto& f) { setConfig(f, [](auto& c) { c.mouseModeEnabled = true; }); }},
            RemoteMenuBarState::mouseMode},
        {{"paused beats mouse mode",
             [](auto& f) {
                 setConfig(f, [](auto& c) {
                     c.mouseModeEnabled = true;
                     c.enabled = false;
                 });
             }},
            RemoteMenuBarState::paused},
        {{"hands-free beats paused",
             [](auto& f) {
                 setConfig(f, [](auto& c) { c.enabled = false; });
                 f.viewModel.isHandsFreeMicActive.set(true);
             }},
            RemoteMenuBarState::streaming},
        {{"streaming", [](auto& f) { f.viewModel.isMicStreaming.set(true); }}, RemoteMenuBarState::streaming},
    };
    // Each row gets its own fixture, so no earlier arrangement leaks into the next.
    for (const auto& row : rows) {
        ViewModelFixture f;
        row.setup.arrange(f);
        EXPECT_EQ(chooseRemoteMenuBarState(f.viewModel), row.expected) << row.setup.name;
    }
    // Every state survives a round trip through its case name.
    for (auto state : allRemoteMenuBarStates) EXPECT_EQ(remoteMenuBarStateFromCaseName(caseName(state)), state);
    // The lookup is case sensitive, so a capitalised name yields no state.
    EXPECT_EQ(remoteMenuBarStateFromCaseName("Connected"), std::nullopt);
}

TEST(MenuBarPopoverLogic, HeroStatusLineTakesTheFirstThatApplies)
{
    struct Row {
        Arrangement setup;
        std::string text;
        PopoverTone tone;
        HeroStatus::Style style;
        PopoverTone dot;
        bool pulses;
    };
    // Row order follows the precedence. A held key wins even with no connection, and an unbound
    // code is shown raw. Then come streaming, a connection, and a ready voice service. The
    // sleeping line is the fallback, and hands-free differs from nothing only by a live, pulsing
    // dot.
    const std::vector<Row> rows{
        {{"held button with a binding", [](auto& f) { f.viewModel.lastActiveCode.set("0x0224"); }}, "返回键 (Back)",
            PopoverTone::accentSoftFg, HeroStatus::Style::emphasised, PopoverTone::inkMuted, false},
        {{"held button without a binding", [](auto& f) { f.viewModel.lastActiveCode.set("0x0099"); }}, "0x0099",
            PopoverTone::accentSoftFg, HeroStatus::Style::emphasised, PopoverTone::inkMuted, false},
        {{"streaming",
             [](auto& f) {
                 f.connectRemote();
                 f.viewModel.isMicStreaming.set(true);
             }},
            "收音中", PopoverTone::live, HeroStatus::Style::emphasised, PopoverTone::live, true},
        {{"connected", [](auto& f) { f.connectRemote(); }}, "已连接 · 0x0110", PopoverTone::inkSecondary,
            HeroStatus::Style::monospaced, PopoverTone::success, false},
        {{"voice service ready", [](auto& f) { f.viewModel.atvvState.set(ATVVConnectionState::ready); }}, "ATVV 待命",
            PopoverTone::inkSecondary, HeroStatus::Style::plain, PopoverTone::success, false},
        {{"hands-free only", [](auto& f) { f.viewModel.isHandsFreeMicActive.set(true); }}, "休眠 · 按任意键唤醒",
            PopoverTone::inkMuted, HeroStatus::Style::small, PopoverTone::live, true},
        {{"nothing", [](auto&) {}}, "休眠 · 按任意键唤醒", PopoverTone::inkMuted, HeroStatus::Style::small,
            PopoverTone::inkMuted, false},
    };
    for (const auto& row : rows) {
        ViewModelFixture f;
        row.setup.arrange(f);
        HeroStatus status = heroStatus(f.viewModel);
        EXPECT_EQ(status.text, row.text) << row.setup.name;
        EXPECT_EQ(status.tone, row.tone) << row.setup.name;
        EXPECT_EQ(status.style, row.style) << row.setup.name;
        EXPECT_EQ(status.dotTone, row.dot) << row.setup.name;
        EXPECT_EQ(status.dotPulses, row.pulses) << row.setup.name;
    }
}

TEST(MenuBarPopoverLogic, BatteryIsClampedAndLowBelow21Percent)
{
    // Worked rows: 150 clamps to 100; -5 clamps to 0 and is low; 20 is the highest low value and
    // 21 the lowest normal one.
    const std::vector<std::pair<int, tovaro::BatteryChip>> rows{
        {150, {100, false}}, {-5, {0, true}}, {20, {20, true}}, {21, {21, false}}, {87, {87, false}}};
    for (auto [battery, expected] : rows) {
        ViewModelFixture f;
        // connectRemote takes the battery level, so the chip only has a value once a remote is
        // connected.
        f.connectRemote(battery);
        auto chip = batteryChip(f.viewModel);
        ASSERT_TRUE(chip) << battery;
        EXPECT_EQ(chip->percent, expected.percent) << battery;
        EXPECT_EQ(chip->low, expected.low) << battery;
    }
    ViewModelFixture none;
    // With no connected remote the function returns an empty chip.
    EXPECT_FALSE(batteryChip(none.viewModel));
}

TEST(MenuBarPopoverLogic, DetailChipShowsFirmwareElseTheVirtualMicrophoneWhenConnected)
{
    struct Row {
        Arrangement setup;
        std::optional<std::string> text;
        bool firmware;
    };
    // A known firmware version wins. Otherwise the chip names the virtual microphone: the
    // own-driver label when the driver-active flag is set, else the raw device name, else the
    // no-microphone text. With no connection there is no chip.
    const std::vector<Row> rows{
        {{"firmware", [](auto& f) { f.connectRemote(80, "26.7"); }}, "FW 26.7", true},
        {{"own driver",
             [](auto& f) {
                 f.connectRemote();
                 f.viewModel.isVendrelDriverActive.set(true);
                 f.viewModel.blackHoleDeviceName.set("Vendrel Remote Mic");
             }},
            "Vendrel 驱动", false},
        {{"another loopback device",
             [](auto& f) {
                 f.connectRemote();
                 f.viewModel.blackHoleDeviceName.set("BlackHole 2ch");
             }},
            "BlackHole 2ch", false},
        {{"no virtual microphone", [](auto& f) { f.connectRemote(); }}, "无虚拟麦", false},
        {{"not connected", [](auto&) {}}, std::nullopt, false},
    };
    for (const auto& row : rows) {
        ViewModelFixture f;
        row.setup.arrange(f);
        auto chip = detailChip(f.viewModel);
        // Presence is asserted first, so row.text is only dereferenced below when both sides hold
        // a value.
        ASSERT_EQ(chip.has_value(), row.text.has_value()) << row.setup.name;
        if (!chip) continue;
        EXPECT_EQ(chip->text, *row.text) << row.setup.name;
        EXPECT_EQ(chip->firmware, row.firmware) << row.setup.name;
    }
}

TEST(MenuBarPopoverLogic, MappingAndMouseTilesFollowTheirSwitches)
{
    ViewModelFixture f;
    // A fresh fixture has mapping enabled and mouse mode off.
    EXPECT_EQ(mappingTile(f.viewModel).subtitle, "运行中");
    EXPECT_TRUE(mappingTile(f.viewModel).active);
    EXPECT_EQ(mouseTile(f.viewModel).subtitle, "未开启");
    EXPECT_EQ(mouseTile(f.viewModel).tint, PopoverTone::mint);
    // One modify flips both switches, so both tiles change together.
    setConfig(f, [](auto& c) {
        c.enabled = false;
        c.mouseModeEnabled = true;
    });
    EXPECT_EQ(mappingTile(f.viewModel).subtitle, "已暂停");
    EXPECT_FALSE(mappingTile(f.viewModel).active);
    EXPECT_EQ(mouseTile(f.viewModel).subtitle, "方向控光标");
    EXPECT_TRUE(mouseTile(f.viewModel).active);
}

TEST(MenuBarPopoverLogic, MicrophoneTileSubtitleTintAndActionFollowTheDriverBridgeAndVoiceService)
{
    struct Row {
        Arrangement setup;
        std::string subtitle;
        PopoverTone tint;
        PopoverCommand command;
        bool disabled;
    };
    // Sets the device name that the mic tile treats as its own driver; later rows need it to get
    // past the install step.
    auto driver = [](ViewModelFixture& f) { f.viewModel.blackHoleDeviceName.set("Vendrel Remote Mic"); };
    // Precedence: an install in progress disables the tile; no driver offers to install one; a
    // disabled bridge offers to enable it. After that the voice service decides: streaming or
    // ready toggles the manual mic, and still searching opens the audio settings.
    const std::vector<Row> rows{
        {{"installing", [](auto& f) { f.viewModel.isInstallingVirtualMic.set(true); }}, "安装中…", PopoverTone::accent,
            PopoverCommand::installDriver, true},
        {{"no driver", [](auto&) {}}, "点此安装驱动", PopoverTone::accent, PopoverCommand::installDriver, false},
        {{"bridge off",
             [&](auto& f) {
                 driver(f);
                 setConfig(f, [](auto& c) { c.micBridgeEnabled = false; });
             }},
            "桥接已关", PopoverTone::inkSecondary, PopoverCommand::enableBridge, false},
        {{"streaming",
             [&](auto& f) {
                 driver(f);
                 f.viewModel.atvvState.set(ATVVConnectionState::ready);
                 f.viewModel.isMicStreaming.set(true);
             }},
            "点此停止", PopoverTone::live, PopoverCommand::toggleManualMic, false},
        {{"ready",
             [&](auto& f) {
                 driver(f);
                 f.viewModel.atvvState.set(ATVVConnectionState::ready);
             }},
            "点此开麦", PopoverTone::inkSecondary, PopoverCommand::toggleManualMic, false},
        {{"searching",
             [&](auto& f) {
                 driver(f);
                 f.viewModel.atvvState.set(ATVVConnectionState::searching);
             }},
            "等待 ATVV", PopoverTone::inkSecondary, PopoverCommand::openAudioSettings, false},
    };
    for (const auto& row : rows) {
        ViewModelFixture f;
        row.setup.arrange(f);
        ControlTile tile = micTile(f.viewModel);
        EXPECT_EQ(tile.subtitle, row.subtitle) << row.setup.name;
        EXPECT_EQ(tile.tint, row.tint) << row.setup.name;
        EXPECT_EQ(tile.command, row.command) << row.setup.name;
        EXPECT_EQ(tile.disabled, row.disabled) << row.setup.name;
    }
}

TEST(MenuBarPopoverLogic, MicrophoneLevelBarIsTheLevelTimes24ClampedTo008Through1)
{
    // Worked: 0.25*2.4 = 0.6; 0.5*2.4 = 1.2, clamped to 1; 0.01*2.4 = 0.024, raised to the 0.08
    // floor. A level of 0 also gives 0.08, so the bar is never empty.
    const std::vector<std::pair<float, double>> rows{
        {0.0f, 0.08}, {0.01f, 0.08}, {0.25f, 0.6}, {0.5f, 1.0}, {3.0f, 1.0}};
    for (auto [level, fraction] : rows) {
        ViewModelFixture f;
        f.viewModel.micLevel.set(level);
        // EXPECT_NEAR is used because a float level times a decimal factor rarely equals the table
        // value exactly.
        EXPECT_NEAR(*micTile(f.viewModel).level, fraction, 1e-6) << level;
    }
}

TEST(MenuBarPopoverLogic, ProfileTileNamesTheProfileWhoseBindingsMatch)
{
    // Every batch profile id, paired with the subtitle that its exact bindings should produce.
    const std::vector<std::pair<std::string, std::string>> names{{"default", "日常通用"}, {"voxley-toggle", "听写办公"},
        {"voxley-ptt", "按住说话"}, {"media-present", "影音演示"}, {"clear-all", "已清空"}};
    for (const auto& [id, name] : names) {
        ViewModelFixture f;
        const BatchProfile* profile = RemoteButtonCatalog::batchProfile(id);
        ASSERT_NE(profile, nullptr) << id;
        setConfig(f, [&](auto& c) { c.bindings = profile->makeBindings(); });
        EXPECT_EQ(profileTile(f.viewModel).subtitle, name) << id;
        // The tile and currentBatchProfile agree, matching by the pointer the catalog returns.
        EXPECT_EQ(currentBatchProfile(f.viewModel.config.get()), profile) << id;
    }
    ViewModelFixture edited;
    setConfig(edited, [](auto& c) {
        c.bindings = RemoteButtonCatalog::batchProfile("clear-all")->makeBindings();
        // Changing one label breaks the match, so the bindings must equal a profile in full,
        // labels included, for it to be named.
        c.bindings[0].label = "edited";
    });
    EXPECT_EQ(profileTile(edited.viewModel).subtitle, "自定义");
    // A configuration that matches no profile still lets the tile open the profile menu.
    EXPECT_TRUE(profileTile(edited.viewModel).opensMenu);
}

TEST(MenuBarPopoverLogic, AudioRouteShowsThePathAndOffersTheOwnDriverOnlyBesideAnotherLoopback)
{
    ViewModelFixture f;
    // Idle: the path is the system default input, the driver offer is hidden, and auto switch
    // reflects the default config.
    f.viewModel.currentDefaultInputName.set("MacBook 麦克风");
    AudioRoute idle = audioRoute(f.viewModel);
    EXPECT_EQ(idle.path, "MacBook 麦克风");
    EXPECT_FALSE(idle.showsDriverButton);
    EXPECT_TRUE(idle.autoSwitch);

    f.viewModel.isMicStreaming.set(true);
    // Streaming with no loopback device name shows the generic virtual microphone text.
    EXPECT_EQ(audioRoute(f.viewModel).path, "虚拟麦");
    // Once another loopback device is named, it becomes the path and the popover offers switching
    // to its own driver.
    f.viewModel.blackHoleDeviceName.set("BlackHole 2ch");
    AudioRoute streaming = audioRoute(f.viewModel);
    EXPECT_EQ(streaming.path, "BlackHole 2ch");
    EXPECT_TRUE(streaming.showsDriverButton);
    EXPECT_EQ(streaming.driverButtonTitle, "切自研驱动");
    EXPECT_TRUE(streaming.driverButtonEnabled);

    // While installing, the button stays visible but is disabled and shows the installing title.
    f.viewModel.isInstallingVirtualMic.set(true);
    EXPECT_EQ(audioRoute(f.viewModel).driverButtonTitle, "安装中…");
    EXPECT_FALSE(audioRoute(f.viewModel).driverButtonEnabled);
    // Once the own driver is installed, the offer is no longer shown.
    f.viewModel.isVendrelDriverInstalled.set(true);
    EXPECT_FALSE(audioRoute(f.viewModel).showsDriverButton);
}

TEST(MenuBarPopoverLogic, PermissionRowsOnePerIssueWithTheirButtonsAndActions)
{
    struct Row {
        Arrangement setup;
        std::vector<std::string> titles;
        std::vector<std::string> statuses;
        std::vector<std::string> buttons;
        std::vector<PopoverCommand> commands;
    };
    // Trusted accessibility is the baseline for rows that test another permission on its own.
    auto trusted = [](ViewModelFixture& f) { f.viewModel.isAccessibilityTrusted.set(true); };
    // Untrusted with event posting also missing asks for authorisation. Posting granted but still
    // untrusted needs a relaunch. Bluetooth restricted or input monitoring denied both lead to the
    // permissions page. A redacted log adds the profile row after the input monitoring row.
    const std::vector<Row> rows{
        {{"nothing granted", [](auto&) {}}, {"辅助功能"}, {"未授权"}, {"授权"}, {PopoverCommand::requestAccessibility}},
        {{"only posting missing", [](auto& f) { f.viewModel.isEventControlGranted.set(true); }}, {"辅助功能"},
            {"需重启"}, {"重启"}, {PopoverCommand::relaunchApp}},
        {{"all trusted", trusted}, {}, {}, {}, {}},
        {{"bluetooth denied",
             [&](auto& f) {
                 trusted(f);
                 f.viewModel.bluetoothPermission.set(SystemPermissionState::restricted);
             }},
            {"蓝牙 ATVV"}, {"受限"}, {"去设置"}, {PopoverCommand::openPermissions}},
        {{"input monitoring and profile",
             [&](auto& f) {
                 trusted(f);
                 f.viewModel.iohidOpenDenied.set(true);
                 f.viewModel.inputMonitoringPermission.set(SystemPermissionState::denied);
                 f.viewModel.isLogRedacted.set(true);
             }},
            {"输入监控", "蓝牙描述文件"}, {"未授权", "已脱敏"}, {"去设置", "去设置"},
            {PopoverCommand::openPermissions, PopoverCommand::openPermissions}},
    };
    for (const auto& row : rows) {
        ViewModelFixture f;
        row.setup.arrange(f);
        auto permissions = permissionRows(f.viewModel);
        // The ASSERT stops the index loop from reading past the expected vectors.
        ASSERT_EQ(permissions.size(), row.titles.size()) << row.setup.name;
        for (std::size_t i = 0; i < permissions.size(); ++i) {
            EXPECT_EQ(permissions[i].title, row.titles[i]) << row.setup.name;
            EXPECT_EQ(permissions[i].status, row.statuses[i]) << row.setup.name;
            EXPECT_EQ(permissions[i].button, row.buttons[i]) << row.setup.name;
            EXPECT_EQ(permissions[i].command, row.commands[i]) << row.setup.name;
        }
    }
}

TEST(MenuBarPopoverLogic, TheOpenDrawerTabIsTheOverrideWhenItNamesATabElseTheStoredOne)
{
    struct Row {
        std::optional<std::string> debug;
        std::optional<std::string> stored;
        PopoverDrawerTab expected;
    };
    // The override wins only when it names a tab; "bogus" falls back to the stored "signals".
    // Stored values match case sensitively, so "Keymap" gives none, the same as no value at all.
    const std::vector<Row> rows{
        {std::nullopt, std::nullopt, PopoverDrawerTab::none},
        {std::nullopt, "signals", PopoverDrawerTab::signals},
        {"keymap", "signals", PopoverDrawerTab::keymap},
        {"bogus", "signals", PopoverDrawerTab::signals},
        {std::nullopt, "Keymap", PopoverDrawerTab::none},
    };
    for (const auto& row : rows) {
        ViewModelFixture f;
        f.viewModel.debugPopoverDrawer.set(row.debug);
        // Nothing is written when stored is nullopt, so the key is absent rather than empty.
        if (row.stored) f.defaults.setString(defaultsKeys::popoverDrawerTab, *row.stored);
        EXPECT_EQ(openDrawerTab(f.viewModel, f.defaults), row.expected)
            << row.debug.value_or("-") << row.stored.value_or("-");
    }
}

TEST(MenuBarPopoverLogic, DrawerPillsCloseTheOpenTabSwitchOthersAndClearTheOverride)
{
    ViewModelFixture f;
    // With keymap stored, toggling keymap closes it by storing "none", and toggling signals
    // switches to it; each toggle counts one layout change.
    f.defaults.setString(defaultsKeys::popoverDrawerTab, "keymap");
    toggleDrawer(f.viewModel, f.defaults, PopoverDrawerTab::keymap);
    EXPECT_EQ(f.defaults.stringValue(defaultsKeys::popoverDrawerTab), "none");
    toggleDrawer(f.viewModel, f.defaults, PopoverDrawerTab::signals);
    EXPECT_EQ(f.defaults.stringValue(defaultsKeys::popoverDrawerTab), "signals");
    EXPECT_EQ(f.layoutChanges, 2);

    // When a debug override names the open tab, toggling that tab clears the override and stores
    // none.
    f.viewModel.debugPopoverDrawer.set("keymap");
    toggleDrawer(f.viewModel, f.defaults, PopoverDrawerTab::keymap);
    EXPECT_EQ(f.viewModel.debugPopoverDrawer.get(), std::nullopt);
    EXPECT_EQ(f.defaults.stringValue(defaultsKeys::popoverDrawerTab), "none");
}

TEST(MenuBarPopoverLogic, CheatSheetShowsThePressSummaryOrADash)
{
    ViewModelFixture f;
    // Removing the 0x0224 binding makes its pill fall back to the dash summary.
    setConfig(f, [](auto& c) { std::erase_if(c.bindings, [](const ButtonBinding& b) { return b.code == "0x0224"; }); });
    auto pills = cheatSheet(f.viewModel.config.get());
    // Three pills in a fixed order: voice, 0x0224 and 0x0223. The voice pill carries the code
    // "voice" instead of a hex code.
    ASSERT_EQ(pills.size(), 3u);
    EXPECT_EQ(pills[0].label, "语音");
    EXPECT_EQ(pills[0].code, "voice");
    // The voice summary comes from the first binding's press action, so the default bindings put
    // voice first.
    EXPECT_EQ(pills[0].summary, f.viewModel.config->bindings[0].press.summary());
    EXPECT_EQ(pills[1].label, "返回");
    EXPECT_EQ(pills[1].summary, "—");
    EXPECT_EQ(pills[2].label, "主页");
    EXPECT_EQ(pills[2].code, "0x0223");
}

TEST(MenuBarPopoverLogic, TheCheatSheetNamesDesktopActionsInTheDesktopsConventions)
{
    ViewModelFixture f;
    // Gives 0x0223 the system app-switch action, so its summary names a shortcut.
    setConfig(f, [](auto& c) {
        for (ButtonBinding& b : c.bindings)
            if (b.code == "0x0223")
                b.press = MappedAction{.kind = ActionKind::system, .systemAction = std::string("appSwitch")};
    });
    EXPECT_EQ(cheatSheet(f.viewModel.config.get())[2].summary, "切换上一应用 (⌘Tab)");
    // With no flavour argument the summary uses the ⌘Tab form; the Linux desktop flavour gives
    // Alt+Tab.
    EXPECT_EQ(cheatSheet(f.viewModel.config.get(), DesktopFlavour::linuxDesktop)[2].summary, "切换上一应用 (Alt+Tab)");
}

TEST(MenuBarPopoverLogic, RecentSignalsAreTheFourNewestRowsWithTheirLocalTime)
{
    // TZ is forced to UTC and tzset is rerun so local-time formatting gives the same text on any
    // machine.
    test::ScopedEnvironment environment;
    environment.set("TZ", "UTC");
    ::tzset();
    ViewModelFixture f;
    // Six entries at seconds 0 to 5, with codes 0x0040 to 0x0045; only the last is flagged as a
    // warning.
    for (int i = 0; i < 6; ++i) {
        WallTime at = std::chrono::sys_days{std::chrono::year{2025} / 1 / 31} + std::chrono::hours(8)
            + std::chrono::minutes(15) + std::chrono::seconds(i);
        f.viewModel.appendLog(
            SignalLogEntry(at, SignalChannel::iohid, "0x004" + std::to_string(i), "03", "按下", "↑", i == 5));
    }
    auto rows = recentSignals(f.viewModel);
    // Only the four newest entries are kept, newest first. rows[0] is i = 5 at 08:15:05, and
    // rows[3] is i = 2 with code 0x0042.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].time, "08:15:05");
    EXPECT_EQ(rows[0].code, "0x0045");
    EXPECT_TRUE(rows[0].warning);
    EXPECT_EQ(rows[3].code, "0x0042");
    EXPECT_EQ(rows[3].event, "按下");
    EXPECT_EQ(rows[3].summary, "↑");
    // Unsetting TZ and rerunning tzset puts the process time zone back for later tests.
    environment.set("TZ", std::nullopt);
    ::tzset();
}

TEST(MenuBarPopoverLogic, FooterChipsAreHealthyKnownProblemOrUnknown)
{
    // In a fresh fixture, untrusted accessibility is a known problem (warning). The voice service
    // and IOHID are unknown (faint), and the IOHID chip reads as not running.
    ViewModelFixture unknown;
    auto chips = footerChips(unknown.viewModel);
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0].label, "AX");
    EXPECT_EQ(chips[0].dot, PopoverTone::warning);
    EXPECT_EQ(chips[1].label, "ATVV");
    EXPECT_EQ(chips[1].dot, PopoverTone::inkMutedFaint);
    EXPECT_EQ(chips[2].label, "未运行");
    EXPECT_EQ(chips[2].dot, PopoverTone::inkMutedFaint);

    ViewModelFixture healthy;
    healthy.viewModel.isAccessibilityTrusted.set(true);
    healthy.viewModel.atvvState.set(ATVVConnectionState::ready);
    // A nonzero packet count is what marks IOHID healthy.
    healthy.viewModel.iohidPacketCount.set(3);
    chips = footerChips(healthy.viewModel);
    EXPECT_EQ(chips[0].dot, PopoverTone::success);
    EXPECT_EQ(chips[1].dot, PopoverTone::success);
    EXPECT_EQ(chips[2].label, "IOHID 正常");
    EXPECT_EQ(chips[2].dot, PopoverTone::success);

    ViewModelFixture problems;
    // An unauthorised voice service and a redacted log each turn their chip to a warning.
    problems.viewModel.atvvState.set(ATVVConnectionState::unauthorized);
    problems.viewModel.isLogRedacted.set(true);
    chips = footerChips(problems.viewModel);
    EXPECT_EQ(chips[1].dot, PopoverTone::warning);
    EXPECT_EQ(chips[2].dot, PopoverTone::warning);
}

TEST(MenuBarPopoverLogic, PopoverHeightFollowsTheSizingRule)
{
    struct Row {
        double content;
        std::optional<double> screen;
        double height;
    };
    // Worked rows: content under the 240 floor gives 240. 2000 gives 864 on a 900 screen and also
    // with no screen. 400.2 gives 401, and 500 on a 300 screen gives 320.
    const std::vector<Row> rows{
        {200, 900, 240},
        {2000, 900, 864},
        {500, 300, 320},
        {400.2, 900, 401},
        {2000, std::nullopt, 864},
        {100, std::nullopt, 240},
    };
    for (const auto& row : rows)
        EXPECT_EQ(popoverHeight(row.content, row.screen), row.height)
            << row.content << " on " << row.screen.value_or(-1);
    // The width is a fixed constant, not derived from content.
    EXPECT_EQ(popoverWidth, 348);
}

TEST(MenuBarPopoverLogic, TogglesChangeTheConfigurationThenAnnounceAllOfIt)
{
    struct Row {
        PopoverCommand command;
        std::function<bool(const AppConfig&)> changed;
    };
    // Each toggle flips one field away from its fresh-fixture default.
    const std::vector<Row> rows{
        {PopoverCommand::toggleMapping, [](const AppConfig& c) { return !c.enabled; }},
        {PopoverCommand::toggleMouseMode, [](const AppConfig& c) { return c.mouseModeEnabled; }},
        {PopoverCommand::toggleAutoSwitch, [](const AppConfig& c) { return !c.autoSwitchDefaultInput; }},
    };
    for (const auto& row : rows) {
        ViewModelFixture f;
        perform(f.viewModel, row.command);
        EXPECT_TRUE(row.changed(f.viewModel.config.get()));
        // Exactly one save per command, holding the configuration as it stands after the change.
        ASSERT_EQ(f.savedConfigs.size(), 1u);
        EXPECT_EQ(f.savedConfigs[0], f.viewModel.config.get());
    }
    ViewModelFixture bridge;
    // The modify call adds no save; the perform call below accounts for the single one.
    bridge.viewModel.config.modify([](auto& c) { c.micBridgeEnabled = false; });
    perform(bridge.viewModel, PopoverCommand::enableBridge);
    EXPECT_TRUE(bridge.viewModel.config->micBridgeEnabled);
    EXPECT_EQ(bridge.savedConfigs.size(), 1u);
}

TEST(MenuBarPopoverLogic, CommandsOpenTheirPagesAndRaiseTheirCallbacks)
{
    // Each navigation command records one call string, with nested page ids joined by a comma.
    const std::vector<std::pair<PopoverCommand, std::string>> rows{
        {PopoverCommand::openOverview, "openPage:overview"},
        {PopoverCommand::openMappings, "openPage:mappings"},
        {PopoverCommand::openDiagnostics, "openPage:diagnostics"},
        {PopoverCommand::openPermissions, "openPage:settings,permissions"},
        {PopoverCommand::openAudioSettings, "openPage:settings,audio"},
        {PopoverCommand::restartMonitors, "restartMonitors"},
        {PopoverCommand::installDriver, "installVirtualMicDriver"},
        {PopoverCommand::toggleManualMic, "toggleManualMic"},
        {PopoverCommand::relaunchApp, "relaunchApp"},
        {PopoverCommand::requestAccessibility, "requestAccessibility"},
        {PopoverCommand::quit, "quit"},
    };
    for (const auto& [command, call] : rows) {
        ViewModelFixture f;
        perform(f.viewModel, command);
        EXPECT_EQ(f.calls, std::vector<std::string>{call});
        // None of these commands saves the configuration.
        EXPECT_TRUE(f.savedConfigs.empty());
    }
    // Unset callbacks are skipped.
    ViewModelFixture bare;
    // With its callback cleared, quit must still return; the case passes as long as perform does
    // not crash.
    bare.viewModel.onQuit = nullptr;
    perform(bare.viewModel, PopoverCommand::quit);
}

TEST(MenuBarPopoverLogic, MoreMenuListsItsEntriesInOrder)
{
    auto entries = popoverMoreEntries();
    // Exactly five entries: three page openers, a separator and the restart entry.
    ASSERT_EQ(entries.size(), 5u);
    const std::vector<std::tuple<std::string, std::string, std::string>> expected{
        {"permissions", "权限设置…", "shield"},
        {"settings", "打开设置…", "gearshape"},
        {"mappings", "编辑全部键位…", "slider.horizontal.3"},
        {"sep-1", "", ""},
        {"restart", "重启全部监听", "arrow.clockwise"},
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].id, std::get<0>(expected[i]));
        EXPECT_EQ(entries[i].title, std::get<1>(expected[i]));
        EXPECT_EQ(entries[i].symbol, std::get<2>(expected[i]));
    }
    // The separator at index 3 has no command, and the settings entry opens the audio settings
    // page.
    EXPECT_FALSE(entries[3].command);
    EXPECT_EQ(entries[1].command, PopoverCommand::openAudioSettings);
}
