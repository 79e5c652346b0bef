/*
 * Tests the pure functions behind the settings window: section search and navigation grouping, and
 * filtering and counting of mappings. They also cover the notice above the mappings, slider value
 * formatting, driver and microphone state, diagnostics cells and log filters, permission and
 * component rows, overview profiles and menu entries, and dispatch of named callbacks. Most tests
 * start from AppConfig::defaultConfig() or a ViewModelFixture view model, change a few fields, and
 * compare the returned values or strings exactly. Expected text is the interface's own wording, so
 * any change to a label must be mirrored here.
 */
#include "ui/qt/SettingsWindowLogic.h"

#include "core/Text.h"
#include "model/KeymapFormatter.h"
#include "model/RemoteButtonCatalog.h"
#include "support/ActionBuilders.h"

#include "ViewModelFixture.h"

#include <gtest/gtest.h>

using namespace tovaro;
using namespace tovaro::test::actions;
using tovaro::test::ViewModelFixture;

namespace {

// Reduces bindings to their codes, so order and membership compare as one vector.
std::vector<std::string> codes(const std::vector<ButtonBinding>& bindings)
{
    std::vector<std::string> out;
    for (const auto& binding : bindings) out.push_back(binding.code);
    return out;
}

// Maps sections to their raw values, so a failure prints readable names.
std::vector<std::string> sections(const std::vector<RemoteSettingsSection>& list)
{
    std::vector<std::string> out;
    for (auto section : list) out.emplace_back(rawValue(section));
    return out;
}

} // namespace

TEST(SettingsSearch, FindsSectionsByTitleOrKeywordIgnoringCaseAndBlanks)
{
    // Queries are trimmed and case-folded. An empty query keeps every section in navigation order,
    // and some queries match a keyword rather than a title.
    struct Case {
        const char* query;
        std::vector<std::string> shown;
    } cases[] = {
        {"BlackHole", {"audio"}},
        {"  blackhole\n", {"audio"}},
        {"json", {"general"}},
        {"JSON", {"general"}},
        {"", {"audio", "controls", "permissions", "general"}},
        {"权限", {"permissions"}},
        {"飞鼠", {"controls"}},
        {"ms", {"controls"}},
        {"nothing like it", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sections(matchingSections(allRemoteSettingsSections, c.query)), c.shown) << c.query;
        std::vector<std::string> grouped;
        // settingsNavGroups must yield the same sections in the same order as matchingSections,
        // only split into groups.
        for (const auto& group : settingsNavGroups(c.query))
            for (auto section : group.sections) grouped.emplace_back(rawValue(section));
        EXPECT_EQ(grouped, c.shown) << c.query;
    }
    // A group with no matching section is left out.
    auto groups = settingsNavGroups("json");
    // With "json" only the group holding general remains; the empty query yields both groups.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].header, "系统与安全");
    EXPECT_EQ(settingsNavGroups("").size(), 2u);
}

TEST(MappingsFilter, TrimsAndFoldsTheQueryAndSearchesLabelCodeAndBothSummaries)
{
    AppConfig config = AppConfig::defaultConfig();
    // "vol" in a label, a long-press summary and a press summary, in configuration order.
    config.bindings[1].label = "Volume knob";
    config.bindings[3].longPress = withPayload(ActionKind::text, "say vol");
    config.bindings[5].press = withPayload(ActionKind::shell, "VOLUME=1 play");
    EXPECT_EQ(codes(filteredBindings(config, "all", "  VOL  ", DesktopFlavour::macOS)),
        (std::vector<std::string>{"0x0042", "0x0044", "0x0041"}));
    // The navigation category still holds all three hits, while media holds none of them.
    EXPECT_EQ(codes(filteredBindings(config, "nav", "\nVol\t", DesktopFlavour::macOS)),
        (std::vector<std::string>{"0x0042", "0x0044", "0x0041"}));
    EXPECT_TRUE(filteredBindings(config, "media", "vol", DesktopFlavour::macOS).empty());
    // A partial code matches case-insensitively: "0x00e" finds 0x00E9, 0x00EA and 0x00E2, which
    // makes 3.
    EXPECT_EQ(filteredBindings(config, "all", "0x00e", DesktopFlavour::macOS).size(), 3u);
    EXPECT_EQ(
        codes(filteredBindings(config, "all", "back", DesktopFlavour::macOS)), std::vector<std::string>{"0x0224"});
    // A query made only of blanks counts as empty and keeps every binding.
    EXPECT_EQ(filteredBindings(config, "all", " \t", DesktopFlavour::macOS).size(), config.bindings.size());
    EXPECT_TRUE(filteredBindings(config, "all", "zzz", DesktopFlavour::macOS).empty());
    // A desktop action is found by the shortcut its desktop names.
    config.bindings[0].press = systemAction("appSwitch");
    // The same system action is summarised per desktop flavour: the Linux summary contains alt+tab
    // and the macOS one does not.
    EXPECT_EQ(codes(filteredBindings(config, "all", "alt+tab", DesktopFlavour::linuxDesktop)),
        std::vector<std::string>{"voice"});
    EXPECT_TRUE(filteredBindings(config, "all", "alt+tab", DesktopFlavour::macOS).empty());
}

TEST(MappingsFilter, CategoriesKeepOnlyTheirButtonsAndTheCountSaysHowManyOfAll)
{
    AppConfig config = AppConfig::defaultConfig();
    struct Case {
        const char* filter;
        KeymapCategory category;
    } cases[] = {{"core", KeymapCategory::voxley}, {"nav", KeymapCategory::navigation},
        {"media", KeymapCategory::media}, {"sys", KeymapCategory::system}};
    // Each shown binding is checked to be in its filter's category, so no binding can be counted
    // in two categories. The sum then equalling the total proves the four categories leave none
    // out.
    std::size_t total = 0;
    for (const auto& c : cases) {
        auto shown = filteredBindings(config, c.filter, "", DesktopFlavour::macOS);
        for (const auto& binding : shown)
            EXPECT_EQ(KeymapFormatter::category(&binding, KeymapFormatter::defaultCategory(binding.code)), c.category)
                << c.filter << " " << binding.code;
        total += shown.size();
    }
    EXPECT_EQ(total, config.bindings.size());
    auto media = filteredBindings(config, "media", "", DesktopFlavour::macOS);
    EXPECT_EQ(codes(media), (std::vector<std::string>{"0x00E9", "0x00EA", "0x00E2", "0x0077", "0x0078", "0x019E"}));
    // The count text reads shown over total: 6 of the 15 default bindings.
    EXPECT_EQ(mappingCountText(media.size(), config.bindings.size()), "6 / 15 颗按键");
    // An unknown filter name falls back to showing all 15 bindings.
    EXPECT_EQ(filteredBindings(config, "bogus", "", DesktopFlavour::macOS).size(), 15u);
    EXPECT_EQ(longPressColumnTitle(550), "长按（≥ 550 ms）");
    // A named code gets a caption with extra detail, while a hex code is shown as it is.
    EXPECT_EQ(codeCaption("voice"), "ATVV · AB5E0004");
    EXPECT_EQ(codeCaption("0x0041"), "0x0041");
}

TEST(MappingsNotice, NamesTheFirstMissingPermission)
{
    ViewModelFixture f;
    auto& vm = f.viewModel;
    vm.bluetoothPermission.set(SystemPermissionState::granted);
    // The notice names the first unmet requirement, in this order: the accessibility state, then
    // Bluetooth authorisation, then the redacted log.
    EXPECT_EQ(permissionNotice(vm), "缺少辅助功能权限");
    vm.isEventControlGranted.set(true);
    // Granting event control alone swaps the notice for a restart message, which stays until
    // posting is effective and accessibility is trusted.
    EXPECT_EQ(permissionNotice(vm), "辅助功能需重启生效");
    vm.isEventPostingEffective.set(true);
    vm.isAccessibilityTrusted.set(true);
    EXPECT_EQ(permissionNotice(vm), std::nullopt);
    vm.atvvState.set(ATVVConnectionState::unauthorized);
    EXPECT_EQ(permissionNotice(vm), "缺少蓝牙权限");
    vm.atvvState.set(ATVVConnectionState::ready);
    vm.isLogRedacted.set(true);
    EXPECT_EQ(permissionNotice(vm), "14 颗普通键需蓝牙日志描述文件");
}

TEST(MappingsNotice, AConfigurationProblemComesBeforeAPermissionAndShowsTheFile)
{
    ViewModelFixture f;
    auto& vm = f.viewModel;
    using Action = MappingsNotice::Action;
    // The order seen here: the undo offer first, then configuration problems, then permission
    // notices.
    EXPECT_EQ(mappingsNotice(vm), (MappingsNotice{"缺少辅助功能权限", Action::permissions}));
    vm.configProblems.set({"micGain: expected a number, found string (the default is used)"});
    EXPECT_EQ(mappingsNotice(vm),
        (MappingsNotice{"配置文件有误，已略过：micGain: expected a number, found string (the default is used)",
            Action::configFile}));
    vm.configProblems.set({"theme: unknown key (ignored)", "bindings[3].press.kind: \"warp\" names no action kind"});
    // With several problems only the first is quoted, followed by a marker that more exist.
    EXPECT_EQ(mappingsNotice(vm),
        (MappingsNotice{"配置文件有误，已略过：theme: unknown key (ignored) 等", Action::configFile}));
    // Undoing a replacement of the whole configuration is offered before anything else.
    vm.configUndo.set("已恢复默认设置");
    EXPECT_EQ(mappingsNotice(vm), (MappingsNotice{"已恢复默认设置", Action::undo}));
    vm.configUndo.set(std::nullopt);
    vm.configProblems.set({});
    vm.isEventControlGranted.set(true);
    vm.isEventPostingEffective.set(true);
    vm.isAccessibilityTrusted.set(true);
    vm.bluetoothPermission.set(SystemPermissionState::granted);
    // With undo and problems cleared and every permission granted, there is no notice.
    EXPECT_EQ(mappingsNotice(vm), std::nullopt);
}

TEST(SettingsValues, GainRoundsToOneDecimalAndTheThresholdDropsItsFraction)
{
    // Gain rounds to the nearest tenth: 1.26 → 1.3, 1.24 → 1.2 and 4.96 → 5.0. The long-press
    // slider truncates instead, so 612.9 → 612.
    EXPECT_DOUBLE_EQ(roundedGain(1.26), 1.3);
    EXPECT_DOUBLE_EQ(roundedGain(1.24), 1.2);
    EXPECT_DOUBLE_EQ(roundedGain(4.96), 5.0);
    EXPECT_EQ(longPressFromSlider(612.9), 612);
    EXPECT_EQ(gainText(1.26), "1.3×");
    // Percent text takes a fraction: 0.314 → 31%.
    EXPECT_EQ(percentText(0.314), "31%");
}

TEST(SettingsValues, DriverBadgeAndButtonsFollowTheInstallation)
{
    ViewModelFixture f;
    auto& vm = f.viewModel;
    // The badge moves through its stages as fields change: not installed, then compatibility mode
    // once a BlackHole device is named, then reloading, ready and processing as the install,
    // active and installing flags are set.
    EXPECT_EQ(driverBadge(vm).text, "未安装");
    ASSERT_EQ(driverButtons(vm).size(), 1u);
    EXPECT_EQ(driverButtons(vm)[0].title, "一键安装");
    EXPECT_TRUE(driverButtons(vm)[0].primary);
    vm.blackHoleDeviceName.set("BlackHole 2ch");
    EXPECT_EQ(driverBadge(vm).text, "兼容模式");
    vm.isVendrelDriverInstalled.set(true);
    EXPECT_EQ(driverBadge(vm).text, "重载中");
    EXPECT_EQ(driverButtons(vm).size(), 2u);
    vm.isVendrelDriverActive.set(true);
    EXPECT_EQ(driverBadge(vm).text, "已就绪");
    vm.isInstallingVirtualMic.set(true);
    EXPECT_EQ(driverBadge(vm).text, "处理中…");
    // While installing, every driver button is disabled; once the installed flag is cleared, the
    // first button's title is the installing text.
    for (const auto& button : driverButtons(vm)) EXPECT_TRUE(button.disabled);
    vm.isVendrelDriverInstalled.set(false);
    EXPECT_EQ(driverButtons(vm)[0].title, "安装中…");
    EXPECT_EQ(virtualMicName(vm), "BlackHole 2ch");
}

TEST(SettingsValues, MicrophonePillNeedsTheVoiceServiceAndAVirtualMicrophone)
{
    ViewModelFixture f;
    auto& vm = f.viewModel;
    // The pill keeps the caller's title unless the hands-free mic is active. It is enabled only
    // when the voice service is ready and a virtual microphone is named.
    EXPECT_EQ(micPillTitle(vm, "开启收音"), "开启收音");
    EXPECT_FALSE(micPillEnabled(vm));
    vm.atvvState.set(ATVVConnectionState::ready);
    EXPECT_FALSE(micPillEnabled(vm));
    vm.blackHoleDeviceName.set("Vendrel Remote Mic");
    EXPECT_TRUE(micPillEnabled(vm));
    vm.isHandsFreeMicActive.set(true);
    EXPECT_EQ(micPillTitle(vm, "测试开麦"), "停止收音");
}

TEST(Diagnostics, MetricsAndChannelFilterReadTheViewModel)
{
    ViewModelFixture f;
    auto& vm = f.viewModel;
    // Connects the remote at 80% with version 26.2; the third cell joins the version and the
    // battery level.
    f.connectRemote(80, "26.2");
    vm.audioPacketCount.set(12);
    vm.micDCOffset.set(0.3f);
    auto cells = diagnosticsMetrics(vm);
    ASSERT_EQ(cells.size(), 8u);
    EXPECT_EQ(cells[0].value, "已连接");
    EXPECT_EQ(cells[1].value, "— · 0x0110");
    EXPECT_EQ(cells[2].value, "26.2 · 80%");
    EXPECT_EQ(cells[3].value, "待协商");
    EXPECT_EQ(cells[4].tone, PopoverTone::inkMuted);
    // The cell shows the packet count and the DC offset as a percent: 0.3 gives 30%, which is
    // flagged.
    EXPECT_EQ(cells[7].value, "12 · 30%");
    EXPECT_TRUE(cells[7].flagged);
    EXPECT_TRUE(isDCOffsetFlagged(vm));
    vm.iohidPacketCount.set(1);
    // A single IOHID packet turns cell 4 from muted to success.
    EXPECT_EQ(diagnosticsMetrics(vm)[4].tone, PopoverTone::success);

    // Three entries are appended, and the filtered logs come back newest first.
    vm.appendLog(vm.makeLogEntry(SignalChannel::iohid, "0x0041", "", "down", "", false));
    vm.appendLog(vm.makeLogEntry(SignalChannel::btleLog, "0x0042", "", "down", "", false));
    vm.appendLog(vm.makeLogEntry(SignalChannel::system, "ERR", "", "fail", "", true));
    struct Case {
        const char* filter;
        std::vector<std::string> codes;
    } cases[] = {{"all", {"ERR", "0x0042", "0x0041"}}, {"iohid", {"0x0041"}}, {"btle", {"0x0042"}}, {"atvv", {}},
        {"sys", {"ERR"}}, {"other", {"ERR", "0x0042", "0x0041"}}};
    for (const auto& c : cases) {
        std::vector<std::string> shown;
        for (const auto& row : filteredLogs(vm.logs.get(), c.filter)) shown.push_back(row.code);
        EXPECT_EQ(shown, c.codes) << c.filter;
    }
    // Badge priority: live streaming overrides the redacted-log warning, which overrides none.
    EXPECT_EQ(diagnosticsBadge(vm), RailBadge::none);
    vm.isLogRedacted.set(true);
    EXPECT_EQ(diagnosticsBadge(vm), RailBadge::warning);
    vm.isMicStreaming.set(true);
    EXPECT_EQ(diagnosticsBadge(vm), RailBadge::live);
}

TEST(Permissions, RowsOfferTheButtonsOfTheirState)
{
    ViewModelFixture f;
    auto& vm = f.viewModel;
    auto titles = [](const PermissionRowInfo& row) {
        std::vector<std::string> out;
        for (const auto& button : row.buttons) out.emplace_back(button.title);
        return out;
    };
    // There are three system permission rows whose buttons follow the grant state. The first row
    // goes from authorise to restart once event control is granted, then to system settings once
    // posting is effective and accessibility is trusted.
    auto rows = systemPermissionRows(vm);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(titles(rows[0]), std::vector<std::string>{"授权"});
    EXPECT_TRUE(rows[0].buttons[0].primary);
    EXPECT_EQ(rows[1].status, "未询问");
    EXPECT_EQ(titles(rows[1]), std::vector<std::string>{"蓝牙隐私"});
    EXPECT_EQ(rows[2].tag, "");
    vm.isEventControlGranted.set(true);
    EXPECT_EQ(titles(systemPermissionRows(vm)[0]), std::vector<std::string>{"重启生效"});
    vm.isEventPostingEffective.set(true);
    vm.isAccessibilityTrusted.set(true);
    vm.bluetoothPermission.set(SystemPermissionState::denied);
    vm.iohidPacketCount.set(3);
    vm.inputMonitoringPermission.set(SystemPermissionState::granted);
    rows = systemPermissionRows(vm);
    EXPECT_EQ(titles(rows[0]), std::vector<std::string>{"系统设置"});
    EXPECT_EQ(titles(rows[1]), std::vector<std::string>{"去授权"});
    // Buttons name their callback as a string.
    EXPECT_EQ(rows[1].buttons[0].callback, "openBluetoothSettings");
    // The third row's tag reports the IOHID packet count, here 3.
    EXPECT_EQ(rows[2].tag, "3 包");
    EXPECT_EQ(rows[2].buttons[0].callback, "openInputMonitoringSettings");

    auto components = componentRows(vm);
    // Once the profile is installed, the first component row drops install, adds reinstall after
    // device management, and shows an installed status.
    EXPECT_EQ(titles(components[0]), (std::vector<std::string>{"安装…", "设备管理", "Finder"}));
    vm.isBluetoothLogProfileInstalled.set(true);
    EXPECT_EQ(titles(componentRows(vm)[0]), (std::vector<std::string>{"设备管理", "重装", "Finder"}));
    EXPECT_EQ(componentRows(vm)[0].status, "已安装");

    // Pairing status is empty until a remote connects, and then it names the remote.
    EXPECT_EQ(pairingStatus(vm), std::nullopt);
    f.connectRemote();
    EXPECT_EQ(pairingStatus(vm), "已连接 · Chromecast Remote");
}

TEST(Overview, ProfilesAreCheckedByTheirBindingsAndThePictureEntriesNeedTheirFiles)
{
    AppConfig config = AppConfig::defaultConfig();
    auto items = batchProfileItems(config);
    // There is one item per batch profile; with the default configuration only the first is
    // checked.
    ASSERT_EQ(items.size(), RemoteButtonCatalog::batchProfiles().size());
    EXPECT_TRUE(items[0].checked);
    for (std::size_t i = 1; i < items.size(); ++i) EXPECT_FALSE(items[i].checked);
    // Clearing one binding's press unchecks every profile, so the check is derived from the
    // bindings.
    config.bindings[0].press = MappedAction::none();
    for (const auto& item : batchProfileItems(config)) EXPECT_FALSE(item.checked);

    auto ids = [](const std::vector<OverviewMoreEntry>& entries) {
        std::vector<std::string> out;
        for (const auto& entry : entries) out.emplace_back(entry.id);
        return out;
    };
    // Clearing the first flag drops export-png, and clearing both also drops export-svg; preview
    // and the configuration entries always stay.
    EXPECT_EQ(ids(overviewMoreEntries(true, true)),
        (std::vector<std::string>{"preview", "export-png", "export-svg", "sep-cfg", "import-json", "export-json"}));
    EXPECT_EQ(ids(overviewMoreEntries(false, true)),
        (std::vector<std::string>{"preview", "export-svg", "sep-cfg", "import-json", "export-json"}));
    EXPECT_EQ(ids(overviewMoreEntries(false, false)),
        (std::vector<std::string>{"preview", "sep-cfg", "import-json", "export-json"}));

    ViewModelFixture f;
    f.connectRemote(64);
    // The device value joins the connection state and the battery level. While streaming, the
    // input switches to the streaming title and the virtual mic's name.
    PulseStrip pulse = pulseStrip(f.viewModel);
    EXPECT_EQ(pulse.deviceValue, "已连接 64%");
    EXPECT_EQ(pulse.inputTitle, "默认输入");
    EXPECT_EQ(pulse.inputValue, "—");
    f.viewModel.isMicStreaming.set(true);
    EXPECT_EQ(pulseStrip(f.viewModel).inputTitle, "正在收音");
    EXPECT_EQ(pulseStrip(f.viewModel).inputValue, "Vendrel Remote Mic");
}

TEST(SettingsCallbacks, ButtonsRaiseTheCallbackTheyName)
{
    ViewModelFixture f;
    std::vector<std::string> raised;
    f.viewModel.onImportConfig = [&] { raised.push_back("import"); };
    f.viewModel.onUninstallVirtualMicDriver = [&] { raised.push_back("uninstall"); };
    // A known name calls the matching handler, while an unset handler and an unknown name are both
    // passed over, leaving only two entries.
    raiseSettingsCallback(f.viewModel, "importConfig");
    raiseSettingsCallback(f.viewModel, "uninstallVirtualMicDriver");
    raiseSettingsCallback(f.viewModel, "openProfilesSettings"); // unset: skipped
    raiseSettingsCallback(f.viewModel, "noSuchCallback");
    EXPECT_EQ(raised, (std::vector<std::string>{"import", "uninstall"}));
}
