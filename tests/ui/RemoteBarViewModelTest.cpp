/*
 * Drives the remote-bar view model through its published properties, callbacks and operations. It
 * is built on simulated defaults, a login item and a wall clock held by the fixture, so a test can
 * preset persisted state before construction and read back what was written. The plain fixture
 * covers construction, the capped signal log, page navigation, appearance and the verified flag,
 * binding edits, launch at login, the diagnostic summary text and change notifications. A derived
 * fixture runs tables of cases against the computed flags, counts and labels, each case on a fresh
 * view model. Observation goes through observe() on one property or observeAll() over every
 * property.
 */
#include "ui/RemoteBarViewModel.h"

#include "platform/sim/SimLoginItem.h"
#include "platform/sim/SimUserDefaults.h"
#include "platform/sim/SimWallClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tovaro;
using namespace std::chrono;

namespace {

// Builds a binding with the given code and label, a fixed symbol and no press action. longPress
// stays at its default, so two bindings made here differ only by code and label.
ButtonBinding binding(const std::string& code, const std::string& label)
{
    ButtonBinding made;
    made.code = code;
    made.label = label;
    made.symbol = "circle";
    made.press = MappedAction::none();
    return made;
}

// Three bindings, two hex codes and the non-hex code "voice", with every other config field at its
// default. Tests compare the stored config against a fresh call, so the result must be the same on
// every call.
AppConfig smallConfig()
{
    AppConfig config;
    config.bindings = {binding("0x0042", "OK"), binding("0x0041", "返回"), binding("voice", "语音")};
    return config;
}

// A connected remote with HID version 0x011B, which the derived tests treat as the short-packet
// kind. needsProfileHint is true for it until profile state or traffic clears the hint, and it
// turns the input monitoring hint off.
RemoteDeviceInfo shortPacketRemote()
{
    RemoteDeviceInfo info;
    info.connected = true;
    info.name = "G9N9N";
    info.versionNumber = 0x011B;
    return info;
}

class RemoteBarViewModelTest : public ::testing::Test {
protected:
    // Fixed start time for the simulated clock. Timestamps are checked as start plus the seconds
    // passed to advance(), and the summary header prints this time to the second.
    const WallTime start = sys_days{year{2025} / 1 / 31} + hours{8} + minutes{15};
    sim::SimUserDefaults defaults;
    sim::SimLoginItem loginItem;
    sim::SimWallClock wallClock{start};

    // The default argument gives most tests the small config. The simulators are fixture members,
    // so whatever a test sets on them before calling make() is what the constructor reads, and
    // they outlive the returned view model.
    std::unique_ptr<RemoteBarViewModel> make(AppConfig config = smallConfig())
    {
        return std::make_unique<RemoteBarViewModel>(std::move(config), defaults, loginItem, wallClock);
    }

    // Every row built here has raw hex "03", the same event and action text and no warning flag,
    // so rows differ only by code, channel and time. The summary test expects them printed as
    // "[IOHID] <code> 03 -> ..." lines.
    SignalLogEntry row(const std::string& code, SignalChannel channel = SignalChannel::iohid)
    {
        return SignalLogEntry(wallClock.now(), channel, code, "03", "按下", "无动作", false);
    }
};

} // namespace

// --- Construction ------------------------------------------------------------------------------

TEST_F(RemoteBarViewModelTest, StartsWithTheDocumentedValues)
{
    // Fixes the starting value of every published property, and the derived-value tables below
    // build on these. For example, both permissions start as notDetermined, which counts neither
    // as granted nor as denied.
    auto vm = make();
    EXPECT_EQ(vm->config.get(), smallConfig());
    EXPECT_EQ(vm->deviceInfo.get(), RemoteDeviceInfo{});
    EXPECT_FALSE(vm->isAccessibilityTrusted.get());
    EXPECT_FALSE(vm->isEventControlGranted.get());
    EXPECT_FALSE(vm->isEventPostingEffective.get());
    EXPECT_EQ(vm->bluetoothPermission.get(), SystemPermissionState::notDetermined);
    EXPECT_EQ(vm->inputMonitoringPermission.get(), SystemPermissionState::notDetermined);
    EXPECT_FALSE(vm->isBluetoothLogProfileInstalled.get());
    EXPECT_FALSE(vm->iohidOpenDenied.get());
    EXPECT_FALSE(vm->isLogStreamRunning.get());
    EXPECT_FALSE(vm->isLogRedacted.get());
    EXPECT_FALSE(vm->profileVerified.get());
    EXPECT_EQ(vm->redactedCount.get(), 0);
    EXPECT_EQ(vm->decodedLogPacketCount.get(), 0);
    EXPECT_EQ(vm->iohidPacketCount.get(), 0);
    EXPECT_EQ(vm->atvvState.get(), ATVVConnectionState::idle);
    EXPECT_EQ(vm->atvvCapsSummary.get(), "待协商");
    EXPECT_EQ(vm->blackHoleDeviceName.get(), std::nullopt);
    EXPECT_EQ(vm->currentDefaultInputName.get(), "—");
    EXPECT_TRUE(vm->physicalInputDevices->empty());
    EXPECT_FALSE(vm->isMicStreaming.get());
    EXPECT_FALSE(vm->isHandsFreeMicActive.get());
    EXPECT_EQ(vm->audioPacketCount.get(), 0);
    EXPECT_EQ(vm->micLevel.get(), 0.0f);
    EXPECT_EQ(vm->micDCOffset.get(), 0.0f);
    EXPECT_EQ(vm->lastSignalText.get(), "等待按键…");
    EXPECT_EQ(vm->lastActiveCode.get(), std::nullopt);
    EXPECT_TRUE(vm->logs->empty());
    EXPECT_FALSE(vm->launchAtLogin.get());
    EXPECT_FALSE(vm->isVendrelDriverInstalled.get());
    EXPECT_FALSE(vm->isVendrelDriverActive.get());
    EXPECT_FALSE(vm->isInstallingVirtualMic.get());
    EXPECT_EQ(vm->activePage.get(), RemoteBarPage::overview);
    EXPECT_EQ(vm->previousPage.get(), RemoteBarPage::overview);
    EXPECT_EQ(vm->settingsSection.get(), RemoteSettingsSection::audio);
    EXPECT_EQ(vm->appearanceMode.get(), VeltaAppearanceMode::system);
    EXPECT_EQ(vm->trafficLightClearance.get(), 38.0);
    EXPECT_EQ(vm->debugOpenDropdown.get(), std::nullopt);
    EXPECT_EQ(vm->debugPopoverDrawer.get(), std::nullopt);
    // Reading the persisted state wrote nothing.
    EXPECT_EQ(defaults.writeCount(), 0u);
}

TEST_F(RemoteBarViewModelTest, EveryCallbackIsUnsetAfterConstruction)
{
    // Callbacks are function members that test false while empty.
    auto vm = make();
    EXPECT_FALSE(vm->onConfigChanged);
    EXPECT_FALSE(vm->onOpenSettings);
    EXPECT_FALSE(vm->onOpenKeymapGuide);
    EXPECT_FALSE(vm->onOpenPage);
    EXPECT_FALSE(vm->onPopoverLayoutChanged);
    EXPECT_FALSE(vm->onAppearanceChanged);
    EXPECT_FALSE(vm->onRestartMonitors);
    EXPECT_FALSE(vm->onRequestAccessibility);
    EXPECT_FALSE(vm->onOpenAccessibilitySettings);
    EXPECT_FALSE(vm->onRequestInputMonitoring);
    EXPECT_FALSE(vm->onOpenInputMonitoringSettings);
    EXPECT_FALSE(vm->onRelaunchApp);
    EXPECT_FALSE(vm->onOpenBluetoothSettings);
    EXPECT_FALSE(vm->onOpenSystemBluetooth);
    EXPECT_FALSE(vm->onOpenProfilesSettings);
    EXPECT_FALSE(vm->onRefreshPermissions);
    EXPECT_FALSE(vm->onToggleManualMic);
    EXPECT_FALSE(vm->onInstallVirtualMicDriver);
    EXPECT_FALSE(vm->onUninstallVirtualMicDriver);
    EXPECT_FALSE(vm->onInstallMobileConfig);
    EXPECT_FALSE(vm->onRevealMobileConfig);
    EXPECT_FALSE(vm->onOpenConfigFile);
    EXPECT_FALSE(vm->onImportConfig);
    EXPECT_FALSE(vm->onExportConfig);
    EXPECT_FALSE(vm->onApplyBatchProfile);
    EXPECT_FALSE(vm->onTestAction);
    EXPECT_FALSE(vm->onResetDefaults);
    EXPECT_FALSE(vm->onQuit);

    // Operations that would raise a callback skip the unset ones silently.
    vm->setAppearance(VeltaAppearanceMode::dark);
    // updateBinding replaces the existing 0x0042 entry in place and ensureBindingExists appends
    // 0x00B0, so three bindings become four. Neither call fails while onConfigChanged is empty.
    vm->updateBinding(binding("0x0042", "确定"));
    vm->ensureBindingExists("0x00B0");
    EXPECT_EQ(vm->config->bindings.size(), 4u);
}

TEST_F(RemoteBarViewModelTest, PersistedStateIsReadAtConstruction)
{
    // Both keys are written before make(), which shows the constructor reads them. The stored
    // "dark" string becomes VeltaAppearanceMode::dark.
    defaults.setBool("btLoggingProfileVerified", true);
    defaults.setString("veltaAppearance", "dark");
    // launchAtLogin comes from the login item's status at construction, not from the defaults.
    loginItem.setStatus(LoginItem::Status::enabled);
    auto vm = make();
    EXPECT_TRUE(vm->profileVerified.get());
    EXPECT_EQ(vm->appearanceMode.get(), VeltaAppearanceMode::dark);
    EXPECT_TRUE(vm->launchAtLogin.get());
}

TEST_F(RemoteBarViewModelTest, LaunchAtLoginIsOnOnlyWhenTheServiceSaysEnabled)
{
    // requiresApproval counts as off, along with notRegistered and notFound.
    for (auto status :
        {LoginItem::Status::notRegistered, LoginItem::Status::requiresApproval, LoginItem::Status::notFound}) {
        loginItem.setStatus(status);
        EXPECT_FALSE(make()->launchAtLogin.get());
    }
}

// --- Signal log ----------------------------------------------------------------------------------

TEST_F(RemoteBarViewModelTest, TheLogKeepsThe200NewestRowsNewestFirst)
{
    auto vm = make();
    int notifications = 0;
    // Counts one notification per change to logs, including the append that also drops a row.
    auto token = vm->logs.observe([&](const std::vector<SignalLogEntry>&) { ++notifications; });
    // Codes "0" to "199" are appended in order, so newest-first order puts "199" at the front and
    // "0" at the back.
    for (int i = 0; i < 200; ++i) vm->appendLog(row(std::to_string(i)));
    ASSERT_EQ(vm->logs->size(), 200u);
    EXPECT_EQ(vm->logs->front().code, "199");
    EXPECT_EQ(vm->logs->back().code, "0");

    SignalLogEntry newest = row("200");
    // The 201st append goes past the 200-row cap: "200" goes to the front and "0" falls off the
    // back, leaving "1" as the oldest. This is still a single notification, making 200 + 1 = 201.
    vm->appendLog(newest);
    ASSERT_EQ(vm->logs->size(), 200u);
    EXPECT_EQ(vm->logs->front(), newest);
    EXPECT_EQ(vm->logs->back().code, "1"); // the oldest row is gone
    EXPECT_EQ(notifications, 201);
}

TEST_F(RemoteBarViewModelTest, ClearingTheLogNotifiesOnlyWhenThereWasSomething)
{
    auto vm = make();
    vm->appendLog(row("0x0042"));
    int notifications = 0;
    auto token = vm->logs.observe([&](const std::vector<SignalLogEntry>&) { ++notifications; });
    // The first clear removes one row and notifies. The second finds the log already empty and
    // notifies nothing, so the count stays 1.
    vm->clearLogs();
    vm->clearLogs();
    EXPECT_TRUE(vm->logs->empty());
    EXPECT_EQ(notifications, 1);
}

TEST_F(RemoteBarViewModelTest, MadeRowsCarryTheWallClockTime)
{
    auto vm = make();
    // advance takes seconds, so 90 here makes the entry's timestamp start + 90 s. This shows
    // makeLogEntry reads the clock when it is called.
    wallClock.advance(90);
    auto made = vm->makeLogEntry(SignalChannel::system, "—", "", "监听已启动", "IOHID + BTLEServer + ATVV", false);
    EXPECT_EQ(made.timestamp, start + seconds{90});
    EXPECT_EQ(made.event, "监听已启动");
}

// --- Navigation ----------------------------------------------------------------------------------

TEST_F(RemoteBarViewModelTest, EnteringSettingsTwiceRemembersThePageBeforeTheFirstEntry)
{
    auto vm = make();
    vm->navigate(RemoteBarPage::diagnostics);
    vm->navigate(RemoteBarPage::settings);
    EXPECT_EQ(vm->previousPage.get(), RemoteBarPage::diagnostics);
    // Navigating to settings while already on settings keeps previousPage at diagnostics instead
    // of overwriting it with settings. returnFromSettings therefore still has a non-settings page
    // to go back to, and only the section changes.
    vm->navigate(RemoteBarPage::settings, RemoteSettingsSection::general);
    EXPECT_EQ(vm->activePage.get(), RemoteBarPage::settings);
    EXPECT_EQ(vm->previousPage.get(), RemoteBarPage::diagnostics);
    EXPECT_EQ(vm->settingsSection.get(), RemoteSettingsSection::general);

    // Goes back to previousPage. Called again from a non-settings page, it changes nothing.
    vm->returnFromSettings();
    EXPECT_EQ(vm->activePage.get(), RemoteBarPage::diagnostics);
    // On any other page it does nothing.
    vm->returnFromSettings();
    EXPECT_EQ(vm->activePage.get(), RemoteBarPage::diagnostics);
    vm->navigate(RemoteBarPage::mappings);
    vm->returnFromSettings();
    EXPECT_EQ(vm->activePage.get(), RemoteBarPage::mappings);
}

TEST_F(RemoteBarViewModelTest, ASectionIsSelectedWheneverOneIsGivenAndKeptOtherwise)
{
    auto vm = make();
    // A section given with a non-settings page is still stored, and activePage follows the page
    // argument.
    vm->navigate(RemoteBarPage::mappings, RemoteSettingsSection::permissions);
    EXPECT_EQ(vm->settingsSection.get(), RemoteSettingsSection::permissions);
    EXPECT_EQ(vm->activePage.get(), RemoteBarPage::mappings);
    // Entering settings with no section keeps the permissions section chosen earlier and records
    // mappings as the page to return to.
    vm->navigate(RemoteBarPage::settings);
    EXPECT_EQ(vm->settingsSection.get(), RemoteSettingsSection::permissions);
    EXPECT_EQ(vm->previousPage.get(), RemoteBarPage::mappings);
}

TEST_F(RemoteBarViewModelTest, ActiveTabMapsPagesToIndices)
{
    auto vm = make();
    struct Row {
        RemoteBarPage page;
        int tab;
    };
    // Tab indices do not follow allRemoteBarPages order: mappings is 0 and overview is 1, although
    // the list puts overview first.
    for (auto [page, tab] : {Row{RemoteBarPage::mappings, 0}, Row{RemoteBarPage::overview, 1},
             Row{RemoteBarPage::diagnostics, 2}, Row{RemoteBarPage::settings, 3}}) {
        vm->navigate(page);
        EXPECT_EQ(vm->activeTab(), tab) << rawValue(page);
    }

    struct Write {
        int tab;
        RemoteBarPage page;
    };
    // Indices 0, 2 and 3 select their pages. 7, -1 and 4 fall outside 0..3 and each lands on
    // overview.
    for (auto [tab, page] :
        {Write{0, RemoteBarPage::mappings}, Write{7, RemoteBarPage::overview}, Write{2, RemoteBarPage::diagnostics},
            Write{-1, RemoteBarPage::overview}, Write{3, RemoteBarPage::settings}, Write{4, RemoteBarPage::overview}}) {
        vm->setActiveTab(tab);
        EXPECT_EQ(vm->activePage.get(), page) << tab;
        // Overview reads back as tab 1. So after an out-of-range write the readback is 1, not the
        // written index, while after an in-range write it equals the index.
        EXPECT_EQ(vm->activeTab(), vm->activePage.get() == RemoteBarPage::overview ? 1 : tab);
    }
}

TEST_F(RemoteBarViewModelTest, WritingTheSettingsTabRemembersThePreviousPageAndSelectsNoSection)
{
    auto vm = make();
    vm->settingsSection.set(RemoteSettingsSection::controls);
    // Tab 2 goes to diagnostics. Writing tab 3 then acts like navigate(settings) with no section:
    // diagnostics is recorded as previousPage and the controls section stays in place.
    vm->setActiveTab(2);
    vm->setActiveTab(3);
    EXPECT_EQ(vm->previousPage.get(), RemoteBarPage::diagnostics);
    EXPECT_EQ(vm->settingsSection.get(), RemoteSettingsSection::controls);
    vm->returnFromSettings();
    EXPECT_EQ(vm->activeTab(), 2);
}

// --- Appearance and the verified flag --------------------------------------------------------------

TEST_F(RemoteBarViewModelTest, SettingTheCurrentAppearanceDoesNothing)
{
    // system is the starting mode, so the call finds no change. It skips the callback, the
    // observer notification and the defaults write.
    auto vm = make();
    int raised = 0, notified = 0;
    vm->onAppearanceChanged = [&](VeltaAppearanceMode) { ++raised; };
    auto token = vm->appearanceMode.observe([&](const VeltaAppearanceMode&) { ++notified; });
    vm->setAppearance(VeltaAppearanceMode::system);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(defaults.writeCount(), 0u);
}

TEST_F(RemoteBarViewModelTest, ANewAppearanceIsStoredPersistedAndRaised)
{
    auto vm = make();
    std::vector<VeltaAppearanceMode> raised;
    // Reading the property from inside the callback shows the new mode is stored before
    // onAppearanceChanged runs.
    vm->onAppearanceChanged = [&](VeltaAppearanceMode mode) {
        // Receivers already see the new mode.
        EXPECT_EQ(vm->appearanceMode.get(), mode);
        raised.push_back(mode);
    };
    // toggleLightDark(false) picks dark and toggleLightDark(true) picks light. Each change is
    // written to the defaults under the same key.
    vm->toggleLightDark(false);
    EXPECT_EQ(vm->appearanceMode.get(), VeltaAppearanceMode::dark);
    EXPECT_EQ(defaults.stringValue("veltaAppearance"), "dark");
    vm->toggleLightDark(true);
    EXPECT_EQ(defaults.stringValue("veltaAppearance"), "light");
    // After returning to system, the stored value reads as an empty string. Three changes give
    // three writes and three callbacks, in call order.
    vm->setAppearance(VeltaAppearanceMode::system);
    EXPECT_EQ(defaults.stringValue("veltaAppearance"), "");
    EXPECT_EQ(
        raised, (std::vector{VeltaAppearanceMode::dark, VeltaAppearanceMode::light, VeltaAppearanceMode::system}));
    EXPECT_EQ(defaults.writeCount(), 3u);
}

TEST_F(RemoteBarViewModelTest, MarkProfileVerifiedPersistsOnlyChanges)
{
    auto vm = make();
    // The flag is already false at start, so nothing is written.
    vm->markProfileVerified(false);
    EXPECT_EQ(defaults.writeCount(), 0u);
    // The first true is written. The repeat finds no change, so the write count stays at 1.
    vm->markProfileVerified(true);
    vm->markProfileVerified(true);
    EXPECT_TRUE(vm->profileVerified.get());
    EXPECT_EQ(defaults.boolValue("btLoggingProfileVerified"), true);
    EXPECT_EQ(defaults.writeCount(), 1u);
    // Turning the flag back off is a change and is persisted as false. A view model built
    // afterwards from the same defaults starts unverified.
    vm->markProfileVerified(false);
    EXPECT_EQ(defaults.boolValue("btLoggingProfileVerified"), false);
    // A new run starts from the stored value.
    EXPECT_FALSE(make()->profileVerified.get());
}

// --- Configuration editing ---------------------------------------------------------------------

TEST_F(RemoteBarViewModelTest, EnsureBindingExistsCreatesAMissingBindingOnce)
{
    auto vm = make();
    std::vector<AppConfig> raised;
    vm->onConfigChanged = [&](const AppConfig& config) { raised.push_back(config); };

    // A missing code gets a new binding. Its label is a fixed prefix followed by the code in
    // parentheses, and it has a fixed symbol, no press action and no long press. It is appended
    // after the three existing bindings, and the whole updated config is raised once.
    ButtonBinding made = vm->ensureBindingExists("0x00B0");
    EXPECT_EQ(made.code, "0x00B0");
    EXPECT_EQ(made.label, "自定义按键 (0x00B0)");
    EXPECT_EQ(made.symbol, "button.programmable");
    EXPECT_EQ(made.press, MappedAction::none());
    EXPECT_EQ(made.longPress, std::nullopt);
    ASSERT_EQ(vm->config->bindings.size(), 4u);
    EXPECT_EQ(vm->config->bindings.back(), made);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0], vm->config.get());

    // An existing code, whether created just now or present from the start, is returned as stored.
    // The config and the callback are left untouched.
    EXPECT_EQ(vm->ensureBindingExists("0x00B0"), made);
    EXPECT_EQ(vm->ensureBindingExists("0x0041").label, "返回");
    EXPECT_EQ(raised.size(), 1u);
    EXPECT_EQ(vm->config->bindings.size(), 4u);
}

TEST_F(RemoteBarViewModelTest, UpdateBindingReplacesInPlaceOrAppends)
{
    auto vm = make();
    std::vector<AppConfig> raised;
    vm->onConfigChanged = [&](const AppConfig& config) { raised.push_back(config); };

    // The long-press action makes the replacement differ in more than its label, so the equality
    // check at index 1 shows the whole binding is replaced.
    ButtonBinding back = binding("0x0041", "后退");
    back.longPress = MappedAction{ActionKind::media, std::nullopt, std::nullopt, std::nullopt, "mute"};
    vm->updateBinding(back);
    std::vector<std::string> codes;
    for (const auto& b : vm->config->bindings) codes.push_back(b.code);
    // Replacing keeps the binding's position: 0x0041 stays second, between 0x0042 and voice.
    EXPECT_EQ(codes, (std::vector<std::string>{"0x0042", "0x0041", "voice"}));
    EXPECT_EQ(vm->config->bindings[1], back);

    // A code not in the list is appended at the end. The two edits raise the callback twice in
    // total, and the last call carries the current config.
    vm->updateBinding(binding("0x00E9", "音量加"));
    codes.clear();
    for (const auto& b : vm->config->bindings) codes.push_back(b.code);
    EXPECT_EQ(codes, (std::vector<std::string>{"0x0042", "0x0041", "voice", "0x00E9"}));

    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised.back(), vm->config.get());
    // Everything but the bindings is left alone.
    AppConfig expected = smallConfig();
    // Copying the edited bindings into a fresh small config and comparing shows that no other
    // config field moved.
    expected.bindings = vm->config->bindings;
    EXPECT_EQ(vm->config.get(), expected);
}

TEST_F(RemoteBarViewModelTest, UpdateBindingReplacesOnlyTheFirstOfDuplicateCodes)
{
    AppConfig config = smallConfig();
    config.bindings.push_back(binding("0x0042", "OK (copy)"));
    auto vm = make(config);
    // With 0x0042 at index 0 and a copy at index 3, the first match is replaced and the copy keeps
    // its label.
    vm->updateBinding(binding("0x0042", "确定"));
    EXPECT_EQ(vm->config->bindings[0].label, "确定");
    EXPECT_EQ(vm->config->bindings[3].label, "OK (copy)");
}

// --- Launch at login -----------------------------------------------------------------------------

TEST_F(RemoteBarViewModelTest, LaunchAtLoginFollowsTheService)
{
    auto vm = make();
    // Each call reaches the service once, register for true and unregister for false.
    // launchAtLogin is then read back from the service's status.
    vm->setLaunchAtLogin(true);
    EXPECT_TRUE(vm->launchAtLogin.get());
    EXPECT_EQ(loginItem.registerCount(), 1u);
    vm->setLaunchAtLogin(false);
    EXPECT_FALSE(vm->launchAtLogin.get());
    EXPECT_EQ(loginItem.unregisterCount(), 1u);

    // Registered but waiting for the user's approval is not "on".
    loginItem.setRequiresApproval(true);
    // The service takes the registration but reports requiresApproval, so launchAtLogin stays
    // false. Since nothing failed, no warning row is logged.
    vm->setLaunchAtLogin(true);
    EXPECT_FALSE(vm->launchAtLogin.get());
    EXPECT_TRUE(vm->logs->empty());

    // Changed in the system settings: a refresh picks it up.
    loginItem.setStatus(LoginItem::Status::enabled);
    // Rereads the service status, which now says enabled.
    vm->refreshLaunchAtLogin();
    EXPECT_TRUE(vm->launchAtLogin.get());
}

TEST_F(RemoteBarViewModelTest, ARefusedLaunchAtLoginChangeLogsAWarningAndShowsTheRealState)
{
    loginItem.setStatus(LoginItem::Status::enabled);
    auto vm = make();
    // From here the simulated service refuses changes with this message. The clock moves 5 s so
    // the warning's time can be told apart from start.
    loginItem.failWith("Operation not permitted");
    wallClock.advance(5);

    // The failed unregister leaves the status at enabled, and launchAtLogin shows that status
    // rather than the requested false.
    vm->setLaunchAtLogin(false);
    EXPECT_TRUE(vm->launchAtLogin.get()); // still registered
    // The failure becomes a single warning row at start + 5 s on the system channel. It has a dash
    // code, empty raw hex and action, and an event text made of a fixed prefix followed by the
    // service's error message.
    ASSERT_EQ(vm->logs->size(), 1u);
    const SignalLogEntry& warning = vm->logs->front();
    EXPECT_EQ(warning.timestamp, start + seconds{5});
    EXPECT_EQ(warning.channel, SignalChannel::system);
    EXPECT_EQ(warning.code, "—");
    EXPECT_EQ(warning.rawHex, "");
    EXPECT_EQ(warning.event, "开机启动设置失败: Operation not permitted");
    EXPECT_EQ(warning.actionSummary, "");
    EXPECT_TRUE(warning.isWarning);
}

// --- Derived values ------------------------------------------------------------------------------

TEST_F(RemoteBarViewModelTest, NeedsProfileHintForAConnectedShortPacketRemoteUntilOneHidPacket)
{
    auto vm = make();
    // A connected short-packet remote with no profile, no verification and no traffic needs the
    // profile hint. hasPermissionIssue is true here too, though accessibility is also untrusted at
    // start.
    vm->deviceInfo.set(shortPacketRemote());
    EXPECT_TRUE(vm->needsProfileHint());
    EXPECT_TRUE(vm->hasPermissionIssue());
    // One HID packet is enough to clear the hint.
    vm->iohidPacketCount.set(1);
    EXPECT_FALSE(vm->needsProfileHint());
}

namespace {

using Setup = std::function<void(RemoteBarViewModel&)>;

// One table row for check(). The name tags failure output, setup mutates a fresh view model, and
// expected is compared with the value read after setup.
template <typename Value> struct Case {
    const char* name;
    Setup setup;
    Value expected;
};

// Setup that leaves the view model in its starting state.
void nothing(RemoteBarViewModel&) { }

} // namespace

// Fixture for table tests over derived values. check() builds a separate view model for each case,
// so no case sees another's setup.
class RemoteBarViewModelDerivedTest : public RemoteBarViewModelTest {
protected:
    // Runs every case on a fresh view model (and fresh persisted state) and reads the derived value.
    template <typename Value, typename Read> void check(const std::vector<Case<Value>>& cases, Read read)
    {
        for (const auto& c : cases) {
            // The defaults must be reset because markProfileVerified persists its flag and the
            // constructor reads it back. Without this, a verified case would make the next case
            // start verified.
            defaults = sim::SimUserDefaults{};
            auto vm = make();
            c.setup(*vm);
            EXPECT_EQ(read(*vm), c.expected) << c.name;
        }
    }
    // The profile can only be marked through the view model; this one helper does it.
    static void verified(RemoteBarViewModel& vm) { vm.markProfileVerified(true); }
};

TEST_F(RemoteBarViewModelDerivedTest, PermissionFlags)
{
    using P = SystemPermissionState;
    // Bluetooth counts as authorized for granted, and not for notDetermined or denied.
    check<bool>(
        {{"initial", nothing, false}, {"granted", [](auto& vm) { vm.bluetoothPermission.set(P::granted); }, true},
            {"denied", [](auto& vm) { vm.bluetoothPermission.set(P::denied); }, false}},
        [](const RemoteBarViewModel& vm) { return vm.isBluetoothAuthorized(); });
    // Denied covers denied, restricted, off and unavailable. It also covers a granted permission
    // when the voice service state is unauthorized. The voice service being off does not count by
    // itself, and neither does notDetermined.
    check<bool>(
        {{"initial", nothing, false}, {"denied", [](auto& vm) { vm.bluetoothPermission.set(P::denied); }, true},
            {"restricted", [](auto& vm) { vm.bluetoothPermission.set(P::restricted); }, true},
            {"adapter off", [](auto& vm) { vm.bluetoothPermission.set(P::off); }, true},
            {"no Bluetooth service", [](auto& vm) { vm.bluetoothPermission.set(P::unavailable); }, true},
            {"granted but voice service unauthorized",
                [](auto& vm) {
                    vm.bluetoothPermission.set(P::granted);
                    vm.atvvState.set(ATVVConnectionState::unauthorized);
                },
                true},
            {"voice service off", [](auto& vm) { vm.atvvState.set(ATVVConnectionState::bluetoothOff); }, false}},
        [](const RemoteBarViewModel& vm) { return vm.isBluetoothDenied(); });
    // Input monitoring counts as granted for granted. Restricted and the starting notDetermined do
    // not count.
    check<bool>(
        {{"initial", nothing, false}, {"granted", [](auto& vm) { vm.inputMonitoringPermission.set(P::granted); }, true},
            {"restricted", [](auto& vm) { vm.inputMonitoringPermission.set(P::restricted); }, false}},
        [](const RemoteBarViewModel& vm) { return vm.isInputMonitoringGranted(); });
}

TEST_F(RemoteBarViewModelDerivedTest, NeedsProfileHint)
{
    // Redacted logs need the hint on their own, even with no remote and with the profile both
    // installed and verified. Otherwise a connected short-packet remote needs it unless the
    // profile is installed or verified or a decoded log packet has arrived. Version 0x0110 is not
    // short-packet, but firmware 26.7 is, even with surrounding whitespace.
    auto remote = [](auto& vm) { vm.deviceInfo.set(shortPacketRemote()); };
    check<bool>({{"no remote", nothing, false}, {"short-packet remote, nothing seen", remote, true},
                    {"redacted wins over everything",
                        [&](auto& vm) {
                            vm.isLogRedacted.set(true);
                            vm.isBluetoothLogProfileInstalled.set(true);
                            verified(vm);
                        },
                        true},
                    {"profile installed",
                        [&](auto& vm) {
                            remote(vm);
                            vm.isBluetoothLogProfileInstalled.set(true);
                        },
                        false},
                    {"profile verified",
                        [&](auto& vm) {
                            remote(vm);
                            verified(vm);
                        },
                        false},
                    {"a decoded log packet",
                        [&](auto& vm) {
                            remote(vm);
                            vm.decodedLogPacketCount.set(1);
                        },
                        false},
                    {"remote not connected",
                        [](auto& vm) {
                            RemoteDeviceInfo info = shortPacketRemote();
                            info.connected = false;
                            vm.deviceInfo.set(info);
                        },
                        false},
                    {"HID remote (0x0110)",
                        [](auto& vm) {
                            RemoteDeviceInfo info = shortPacketRemote();
                            info.versionNumber = 0x0110;
                            vm.deviceInfo.set(info);
                        },
                        false},
                    {"firmware 26.7 counts as short-packet",
                        [](auto& vm) {
                            RemoteDeviceInfo info = shortPacketRemote();
                            info.versionNumber = 0x0110;
                            info.firmware = " 26.7\n";
                            vm.deviceInfo.set(info);
                        },
                        true}},
        [](const RemoteBarViewModel& vm) { return vm.needsProfileHint(); });
}

TEST_F(RemoteBarViewModelDerivedTest, NeedsInputMonitoringHint)
{
    using P = SystemPermissionState;
    // The hint needs a denied IOHID open. Either a granted input monitoring permission or a
    // connected short-packet remote turns it off.
    check<bool>({{"initial", nothing, false}, {"open denied", [](auto& vm) { vm.iohidOpenDenied.set(true); }, true},
                    {"open denied but granted meanwhile",
                        [](auto& vm) {
                            vm.iohidOpenDenied.set(true);
                            vm.inputMonitoringPermission.set(P::granted);
                        },
                        false},
                    {"open denied, short-packet remote",
                        [](auto& vm) {
                            vm.iohidOpenDenied.set(true);
                            vm.deviceInfo.set(shortPacketRemote());
                        },
                        false}},
        [](const RemoteBarViewModel& vm) { return vm.needsInputMonitoringHint(); });
}

TEST_F(RemoteBarViewModelDerivedTest, HasPermissionIssue)
{
    auto trusted = [](auto& vm) { vm.isAccessibilityTrusted.set(true); };
    // Any one of these raises the issue: untrusted accessibility, denied Bluetooth, a needed
    // profile hint or a needed input monitoring hint. With accessibility trusted and nothing else
    // set, there is no issue.
    check<bool>({{"accessibility missing", nothing, true}, {"all fine", trusted, false},
                    {"bluetooth denied",
                        [&](auto& vm) {
                            trusted(vm);
                            vm.bluetoothPermission.set(SystemPermissionState::denied);
                        },
                        true},
                    {"profile needed",
                        [&](auto& vm) {
                            trusted(vm);
                            vm.isLogRedacted.set(true);
                        },
                        true},
                    {"input monitoring needed",
                        [&](auto& vm) {
                            trusted(vm);
                            vm.iohidOpenDenied.set(true);
                        },
                        true}},
        [](const RemoteBarViewModel& vm) { return vm.hasPermissionIssue(); });
}

TEST_F(RemoteBarViewModelDerivedTest, ReadyCounts)
{
    // Counts trusted accessibility and granted Bluetooth, giving 0 to 2. isEventControlGranted is
    // a separate flag and adds nothing by itself.
    check<int>({{"nothing", nothing, 0}, {"accessibility", [](auto& vm) { vm.isAccessibilityTrusted.set(true); }, 1},
                   {"bluetooth", [](auto& vm) { vm.bluetoothPermission.set(SystemPermissionState::granted); }, 1},
                   {"both",
                       [](auto& vm) {
                           vm.isAccessibilityTrusted.set(true);
                           vm.bluetoothPermission.set(SystemPermissionState::granted);
                       },
                       2},
                   {"AX alone does not count", [](auto& vm) { vm.isEventControlGranted.set(true); }, 0}},
        [](const RemoteBarViewModel& vm) { return vm.corePermissionsReadyCount(); });

    // Counts a key channel and a mic path, giving 0 to 2. The key channel is an installed or
    // verified profile or a HID packet, and redacted logs cancel it even with 3 HID packets;
    // decoded log packets do not count. The mic path is an active driver or a set
    // blackHoleDeviceName; an installed but inactive driver does not count.
    check<int>({{"nothing", nothing, 0},
                   {"profile installed", [](auto& vm) { vm.isBluetoothLogProfileInstalled.set(true); }, 1},
                   {"profile verified", verified, 1}, {"a HID packet", [](auto& vm) { vm.iohidPacketCount.set(3); }, 1},
                   {"decoded log packets alone do not count", [](auto& vm) { vm.decodedLogPacketCount.set(3); }, 0},
                   {"redacted blocks the key channel",
                       [](auto& vm) {
                           vm.isLogRedacted.set(true);
                           vm.iohidPacketCount.set(3);
                       },
                       0},
                   {"driver active", [](auto& vm) { vm.isVendrelDriverActive.set(true); }, 1},
                   {"loopback device found", [](auto& vm) { vm.blackHoleDeviceName.set("BlackHole 2ch"); }, 1},
                   {"driver installed but not active", [](auto& vm) { vm.isVendrelDriverInstalled.set(true); }, 0},
                   {"both",
                       [](auto& vm) {
                           vm.iohidPacketCount.set(1);
                           vm.blackHoleDeviceName.set("Vendrel Remote Mic");
                       },
                       2}},
        [](const RemoteBarViewModel& vm) { return vm.componentsReadyCount(); });
}

TEST_F(RemoteBarViewModelDerivedTest, BluetoothProfileBadgeLabel)
{
    // Priority from the cases: redacted first, then installed, then verified, then the
    // not-installed label. When several hold, the higher one wins.
    check<std::string>({{"nothing", nothing, "未安装"}, {"verified", verified, "已验证"},
                           {"installed beats verified",
                               [](auto& vm) {
                                   verified(vm);
                                   vm.isBluetoothLogProfileInstalled.set(true);
                               },
                               "已安装"},
                           {"redacted beats installed",
                               [](auto& vm) {
                                   vm.isBluetoothLogProfileInstalled.set(true);
                                   vm.isLogRedacted.set(true);
                               },
                               "已脱敏"}},
        [](const RemoteBarViewModel& vm) { return vm.bluetoothProfileBadgeLabel(); });
}

TEST_F(RemoteBarViewModelDerivedTest, NormalKeyChannelLabelFirstMatchWins)
{
    auto running = [](auto& vm) { vm.isLogStreamRunning.set(true); };
    // The label comes from the first matching rule: HID packets, then decoded log packets with
    // their count in parentheses (12 here), then redacted, then running with the profile installed
    // or verified, then running alone, then installed alone, else not running. A verified profile
    // without a running stream falls through to not running, unlike an installed one.
    check<std::string>(
        {{"nothing", nothing, "未运行"}, {"running", running, "监听中"},
            {"installed, not running", [](auto& vm) { vm.isBluetoothLogProfileInstalled.set(true); }, "已安装"},
            {"verified, not running", verified, "未运行"},
            {"running and installed",
                [&](auto& vm) {
                    running(vm);
                    vm.isBluetoothLogProfileInstalled.set(true);
                },
                "已就绪"},
            {"running and verified",
                [&](auto& vm) {
                    running(vm);
                    verified(vm);
                },
                "已就绪"},
            {"redacted",
                [&](auto& vm) {
                    running(vm);
                    vm.isLogRedacted.set(true);
                },
                "已脱敏"},
            {"decoded log packets beat redacted",
                [](auto& vm) {
                    vm.isLogRedacted.set(true);
                    vm.decodedLogPacketCount.set(12);
                },
                "日志恢复 (12)"},
            {"HID packets beat everything",
                [](auto& vm) {
                    vm.isLogRedacted.set(true);
                    vm.decodedLogPacketCount.set(12);
                    vm.iohidPacketCount.set(1);
                },
                "IOHID 正常"}},
        [](const RemoteBarViewModel& vm) { return vm.normalKeyChannelLabel(); });
}

TEST_F(RemoteBarViewModelDerivedTest, IsNormalKeyChannelHealthyFirstMatchWins)
{
    auto running = [](auto& vm) { vm.isLogStreamRunning.set(true); };
    // Unlike the label above, redacted comes first here and makes the channel unhealthy even with
    // 5 HID packets. Otherwise any HID or decoded log packet is healthy, and so is a running
    // stream with the profile installed or verified. A running stream alone or an installed
    // profile alone is not healthy.
    check<bool>(
        {{"nothing", nothing, false},
            {"redacted beats HID packets",
                [](auto& vm) {
                    vm.isLogRedacted.set(true);
                    vm.iohidPacketCount.set(5);
                },
                false},
            {"a HID packet", [](auto& vm) { vm.iohidPacketCount.set(1); }, true},
            {"a decoded log packet", [](auto& vm) { vm.decodedLogPacketCount.set(1); }, true},
            {"installed but stream not running", [](auto& vm) { vm.isBluetoothLogProfileInstalled.set(true); }, false},
            {"running and installed",
                [&](auto& vm) {
                    running(vm);
                    vm.isBluetoothLogProfileInstalled.set(true);
                },
                true},
            {"running and verified",
                [&](auto& vm) {
                    running(vm);
                    verified(vm);
                },
                true},
            {"running only", running, false}},
        [](const RemoteBarViewModel& vm) { return vm.isNormalKeyChannelHealthy(); });
}

TEST_F(RemoteBarViewModelDerivedTest, AccessibilityStatusLabel)
{
    // isAccessibilityTrusted gives the granted label. Without it, isEventControlGranted alone
    // gives the restart-needed label. Once isEventPostingEffective is also set, the label drops
    // back to unauthorized, so the two flags together do not stand for trusted.
    check<std::string>(
        {{"nothing", nothing, "未授权"},
            {"both allowed", [](auto& vm) { vm.isAccessibilityTrusted.set(true); }, "已授权"},
            {"AX without event posting", [](auto& vm) { vm.isEventControlGranted.set(true); }, "需重启"},
            {"event posting without AX", [](auto& vm) { vm.isEventPostingEffective.set(true); }, "未授权"},
            {"AX and posting but not yet combined",
                [](auto& vm) {
                    vm.isEventControlGranted.set(true);
                    vm.isEventPostingEffective.set(true);
                },
                "未授权"}},
        [](const RemoteBarViewModel& vm) { return vm.accessibilityStatusLabel(); });
}

// --- Diagnostics summary -----------------------------------------------------------------------

TEST_F(RemoteBarViewModelTest, SummaryOfAFreshStateWritesTheFallbackWordsAndEndsWithTheLogHeading)
{
    AppConfig config = smallConfig();
    // An empty fallback name prints as the automatic word. An unset battery prints as unknown, and
    // no virtual device prints as not installed with the built-in driver marked absent.
    config.fallbackInputDeviceName = "";
    auto vm = make(config);
    std::string text = vm->diagnosticSummaryText();
    EXPECT_NE(text.find("电量: 未知 | "), std::string::npos);
    EXPECT_NE(text.find("(回退: 自动)"), std::string::npos);
    EXPECT_NE(text.find(" | 虚拟声卡: 未安装 (内置驱动: 未装)"), std::string::npos);
    // With no log rows, the text ends on the heading itself, with no trailing newline.
    const std::string ending = "\n--- 最近 30 条信号 ---";
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
}

TEST_F(RemoteBarViewModelTest, SummaryToTheLetter)
{
    AppConfig config = smallConfig();
    // Auto switching off and the named fallback both appear on the audio line, next to the gain.
    config.autoSwitchDefaultInput = false;
    config.fallbackInputDeviceName = "MacBook Pro麦克风";
    config.micGain = 2.0f;
    auto vm = make(config);

    RemoteDeviceInfo info;
    info.connected = true;
    info.name = "G9N9N Remote";
    info.manufacturer = "zhuhai_jieli";
    // 0x011B prints as four uppercase hex digits after 0x, and it makes the short-packet field
    // true.
    info.versionNumber = 0x011B;
    info.firmware = "26.7";
    info.serial = "SN-001";
    info.batteryPercent = 87;
    vm->deviceInfo.set(info);
    // The AX field reads true here although isAccessibilityTrusted is false, so it follows this
    // flag. The PostEvent field reads false because isEventPostingEffective stays unset.
    vm->isEventControlGranted.set(true);
    vm->atvvState.set(ATVVConnectionState::ready);
    vm->atvvCapsSummary.set("v1.0 · ADPCM 16k");
    vm->blackHoleDeviceName.set("Vendrel Remote Mic");
    vm->isVendrelDriverInstalled.set(true);
    vm->currentDefaultInputName.set("Vendrel Remote Mic");
    vm->audioPacketCount.set(1234);
    vm->isMicStreaming.set(true);
    // -0.0123 prints with two decimals as -0.01, and a gain of 2.0 keeps one decimal.
    vm->micDCOffset.set(-0.0123f);
    vm->isLogStreamRunning.set(true);
    // Marked through the view model, so the flag is persisted as well as printed in the
    // profile-verified field.
    vm->markProfileVerified(true);
    vm->iohidPacketCount.set(0);
    vm->decodedLogPacketCount.set(42);
    vm->redactedCount.set(3);
    // Two rows are appended oldest first, and the summary lists them newest first. The system
    // row's empty raw hex leaves two spaces between its code and the arrow.
    vm->appendLog(SignalLogEntry(
        wallClock.now(), SignalChannel::system, "—", "", "监听已启动", "IOHID + BTLEServer + ATVV", false));
    vm->appendLog(SignalLogEntry(wallClock.now(), SignalChannel::btleLog, "0x0042", "01 42 00", "按下", "⌘↩", false));
    // The header time is printed to whole seconds, so the 0.75 s does not show.
    wallClock.advance(0.75); // fractions of a second are not written

    // The summary has seven header lines, then the heading, then one "[channel] code hex -> event
    // action" line per row. btleLog prints as BTLEServer and system as System, and no newline
    // follows the last row.
    EXPECT_EQ(vm->diagnosticSummaryText(),
        "Tovaro 诊断摘要 (2025-01-31T08:15:00Z)\n"
        "设备: G9N9N Remote | 已连接: true | 厂商: zhuhai_jieli\n"
        "HID 版本: 0x011B | 固件: 26.7 | 序列号: SN-001\n"
        "电量: 87% | 已知短包批次: true\n"
        "辅助功能(AX): true | 发送按键(PostEvent): false | 蓝牙 ATVV: 已就绪 (ATVV)\n"
        "ATVV 能力: v1.0 · ADPCM 16k | 虚拟声卡: Vendrel Remote Mic (内置驱动: 已装) | 当前默认输入: Vendrel "
        "Remote Mic | 自动切换: false (回退: MacBook Pro麦克风) | 增益: 2.0× | 音频包数: 1234 | 推流中: true | "
        "DC偏移: -0.01\n"
        "log stream 运行: true | 描述文件曾验证: true | IOHID 包数: 0 | 解码日志包: 42 | 脱敏包(<private>): 3\n"
        "--- 最近 30 条信号 ---\n"
        "[BTLEServer] 0x0042 01 42 00 -> 按下 ⌘↩\n"
        "[System] —  -> 监听已启动 IOHID + BTLEServer + ATVV");
}

TEST_F(RemoteBarViewModelTest, SummaryNamesEachPlatformServiceAndWhatNeedsAttentionBeforeTheSignals)
{
    auto vm = make();
    // Each service row is a name, a description and a needs-attention flag.
    vm->platformServices.set(
        {{"合成输入", "XTest（X11 显示 :1）", false}, {"音频", "连不上声音服务器，改用模拟声卡", true}});
    const std::string text = vm->diagnosticSummaryText();
    // Each service gets its own line after the other header lines and before the heading. A set
    // flag appends a marker to that line.
    EXPECT_NE(text.find("平台服务 · 合成输入: XTest（X11 显示 :1）\n"
                        "平台服务 · 音频: 连不上声音服务器，改用模拟声卡 (需处理)\n"
                        "--- 最近 30 条信号 ---"),
        std::string::npos)
        << text;
}

TEST_F(RemoteBarViewModelTest, SummaryListsTheThirtyNewestRows)
{
    auto vm = make();
    // Appends 35 rows, c0 to c34, of which only the 30 newest are listed.
    for (int i = 0; i < 35; ++i) vm->appendLog(row("c" + std::to_string(i)));
    std::string text = vm->diagnosticSummaryText();
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (true) {
        auto end = text.find('\n', from);
        lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    // Seven header lines plus the heading make 8 lines, followed by 30 rows. The heading is at
    // index 7, the newest row c34 follows it and c5 is last, so c0 to c4 are left out.
    ASSERT_EQ(lines.size(), 8u + 30u);
    EXPECT_EQ(lines[7], "--- 最近 30 条信号 ---");
    EXPECT_EQ(lines[8], "[IOHID] c34 03 -> 按下 无动作");
    EXPECT_EQ(lines.back(), "[IOHID] c5 03 -> 按下 无动作");
    EXPECT_NE(text.back(), '\n');
}

// --- Change notifications ----------------------------------------------------------------------

TEST_F(RemoteBarViewModelTest, EveryPublishedPropertyNotifiesOncePerRealChangeAndNeverForEqualWrites)
{
    auto vm = make();
    int changes = 0;
    SubscriptionSet subscriptions;
    // One shared callback counts a change to any published property, and subscriptions gets one
    // entry per property.
    vm->observeAll(subscriptions, [&] { ++changes; });

    struct Write {
        const char* name;
        std::function<void(RemoteBarViewModel&)> same;
        std::function<void(RemoteBarViewModel&)> different;
    };
    AppConfig edited = smallConfig();
    // Flipping one field gives a config unequal to the starting one.
    edited.mouseModeEnabled = !edited.mouseModeEnabled;
    RemoteDeviceInfo device = shortPacketRemote();
    AudioInputDeviceOption mic;
    mic.uid = "BuiltInMicrophoneDevice";
    mic.name = "MacBook Pro麦克风";

    const std::vector<Write> writes{
        {"config", [](auto& vm) { vm.config.set(smallConfig()); }, [&](auto& vm) { vm.config.set(edited); }},
        {"deviceInfo", [](auto& vm) { vm.deviceInfo.set(RemoteDeviceInfo{}); },
            [&](auto& vm) { vm.deviceInfo.set(device); }},
        {"isAccessibilityTrusted", [](auto& vm) { vm.isAccessibilityTrusted.set(false); },
            [](auto& vm) { vm.isAccessibilityTrusted.set(true); }},
        {"isEventControlGranted", [](auto& vm) { vm.isEventControlGranted.set(false); },
            [](auto& vm) { vm.isEventControlGranted.set(true); }},
        {"isEventPostingEffective", [](auto& vm) { vm.isEventPostingEffective.set(false); },
            [](auto& vm) { vm.isEventPostingEffective.set(true); }},
        {"configProblems", [](auto& vm) { vm.configProblems.set({}); },
            [](auto& vm) { vm.configProblems.set({"micGain: expected a number"}); }},
        {"configUndo", [](auto& vm) { vm.configUndo.set(std::nullopt); },
            [](auto& vm) { vm.configUndo.set("已恢复默认设置"); }},
        {"bluetoothPermission", [](auto& vm) { vm.bluetoothPermission.set(SystemPermissionState::notDetermined); },
            [](auto& vm) { vm.bluetoothPermission.set(SystemPermissionState::granted); }},
        {"inputMonitoringPermission",
            [](auto& vm) { vm.inputMonitoringPermission.set(SystemPermissionState::notDetermined); },
            [](auto& vm) { vm.inputMonitoringPermission.set(SystemPermissionState::denied); }},
        {"isBluetoothLogProfileInstalled", [](auto& vm) { vm.isBluetoothLogProfileInstalled.set(false); },
            [](auto& vm) { vm.isBluetoothLogProfileInstalled.set(true); }},
        {"iohidOpenDenied", [](auto& vm) { vm.iohidOpenDenied.set(false); },
            [](auto& vm) { vm.iohidOpenDenied.set(true); }},
        {"isLogStreamRunning", [](auto& vm) { vm.isLogStreamRunning.set(false); },
            [](auto& vm) { vm.isLogStreamRunning.set(true); }},
        {"isLogRedacted", [](auto& vm) { vm.isLogRedacted.set(false); }, [](auto& vm) { vm.isLogRedacted.set(true); }},
        {"profileVerified", [](auto& vm) { vm.markProfileVerified(false); },
            [](auto& vm) { vm.markProfileVerified(true); }},
        {"redactedCount", [](auto& vm) { vm.redactedCount.set(0); }, [](auto& vm) { vm.redactedCount.set(1); }},
        {"decodedLogPacketCount", [](auto& vm) { vm.decodedLogPacketCount.set(0); },
            [](auto& vm) { vm.decodedLogPacketCount.set(1); }},
        {"iohidPacketCount", [](auto& vm) { vm.iohidPacketCount.set(0); },
            [](auto& vm) { vm.iohidPacketCount.set(1); }},
        {"atvvState", [](auto& vm) { vm.atvvState.set(ATVVConnectionState::idle); },
            [](auto& vm) { vm.atvvState.set(ATVVConnectionState::searching); }},
        {"atvvCapsSummary", [](auto& vm) { vm.atvvCapsSummary.set("待协商"); },
            [](auto& vm) { vm.atvvCapsSummary.set("v1.0"); }},
        {"blackHoleDeviceName", [](auto& vm) { vm.blackHoleDeviceName.set(std::nullopt); },
            [](auto& vm) { vm.blackHoleDeviceName.set("BlackHole 2ch"); }},
        {"currentDefaultInputName", [](auto& vm) { vm.currentDefaultInputName.set("—"); },
            [](auto& vm) { vm.currentDefaultInputName.set("MacBook Pro麦克风"); }},
        {"physicalInputDevices", [](auto& vm) { vm.physicalInputDevices.set({}); },
            [&](auto& vm) { vm.physicalInputDevices.set({mic}); }},
        {"isMicStreaming", [](auto& vm) { vm.isMicStreaming.set(false); },
            [](auto& vm) { vm.isMicStreaming.set(true); }},
        {"isHandsFreeMicActive", [](auto& vm) { vm.isHandsFreeMicActive.set(false); },
            [](auto& vm) { vm.isHandsFreeMicActive.set(true); }},
        {"audioPacketCount", [](auto& vm) { vm.audioPacketCount.set(0); },
            [](auto& vm) { vm.audioPacketCount.set(9); }},
        {"micLevel", [](auto& vm) { vm.micLevel.set(0.0f); }, [](auto& vm) { vm.micLevel.set(0.5f); }},
        {"micDCOffset", [](auto& vm) { vm.micDCOffset.set(0.0f); }, [](auto& vm) { vm.micDCOffset.set(0.01f); }},
        {"lastSignalText", [](auto& vm) { vm.lastSignalText.set("等待按键…"); },
            [](auto& vm) { vm.lastSignalText.set("OK ▸ 无动作"); }},
        {"lastActiveCode", [](auto& vm) { vm.lastActiveCode.set(std::nullopt); },
            [](auto& vm) { vm.lastActiveCode.set("0x0042"); }},
        {"logs", [](auto& vm) { vm.clearLogs(); },
            [](auto& vm) { vm.appendLog(vm.makeLogEntry(SignalChannel::atvv, "—", "", "x", "", false)); }},
        {"launchAtLogin", [](auto& vm) { vm.refreshLaunchAtLogin(); }, [](auto& vm) { vm.setLaunchAtLogin(true); }},
        {"isVendrelDriverInstalled", [](auto& vm) { vm.isVendrelDriverInstalled.set(false); },
            [](auto& vm) { vm.isVendrelDriverInstalled.set(true); }},
        {"isVendrelDriverActive", [](auto& vm) { vm.isVendrelDriverActive.set(false); },
            [](auto& vm) { vm.isVendrelDriverActive.set(true); }},
        {"isInstallingVirtualMic", [](auto& vm) { vm.isInstallingVirtualMic.set(false); },
            [](auto& vm) { vm.isInstallingVirtualMic.set(true); }},
        {"platformServices", [](auto& vm) { vm.platformServices.set({}); },
            [](auto& vm) {
                vm.platformServices.set({{"音频", "模拟声卡与虚拟麦", false}});
            }},
        {"activePage and previousPage", [](auto& vm) { vm.navigate(RemoteBarPage::overview); },
            [](auto& vm) { vm.navigate(RemoteBarPage::diagnostics); }},
        {"settingsSection", [](auto& vm) { vm.settingsSection.set(RemoteSettingsSection::audio); },
            [](auto& vm) { vm.settingsSection.set(RemoteSettingsSection::general); }},
        {"appearanceMode", [](auto& vm) { vm.setAppearance(VeltaAppearanceMode::system); },
            [](auto& vm) { vm.setAppearance(VeltaAppearanceMode::light); }},
        {"trafficLightClearance", [](auto& vm) { vm.trafficLightClearance.set(38); },
            [](auto& vm) { vm.trafficLightClearance.set(72); }},
        {"debugOpenDropdown", [](auto& vm) { vm.debugOpenDropdown.set(std::nullopt); },
            [](auto& vm) { vm.debugOpenDropdown.set("schemes"); }},
        {"debugPopoverDrawer", [](auto& vm) { vm.debugPopoverDrawer.set(std::nullopt); },
            [](auto& vm) { vm.debugPopoverDrawer.set("signals"); }},
    };
    // writes has one row per property, except activePage and previousPage, which share a row, so
    // the subscription count is one more.
    EXPECT_EQ(subscriptions.size(), writes.size() + 1); // activePage and previousPage share a row

    for (const auto& write : writes) {
        changes = 0;
        // Writing the value already held must not notify.
        write.same(*vm);
        EXPECT_EQ(changes, 0) << write.name << " (equal write)";
        // The first different write notifies once. Repeating it is an equal write, except for
        // logs, where each append adds a new row and notifies again.
        write.different(*vm);
        EXPECT_EQ(changes, 1) << write.name;
        write.different(*vm);
        EXPECT_EQ(changes, write.name == std::string("logs") ? 2 : 1) << write.name << " (repeated)";
    }
}

TEST_F(RemoteBarViewModelTest, EnteringSettingsNotifiesEachChangedPropertyOnceInOrder)
{
    auto vm = make();
    vm->navigate(RemoteBarPage::mappings);
    std::vector<std::string> heard;
    auto active = vm->activePage.observe(
        [&](const RemoteBarPage& page) { heard.push_back("active:" + std::string(rawValue(page))); });
    auto previous = vm->previousPage.observe(
        [&](const RemoteBarPage& page) { heard.push_back("previous:" + std::string(rawValue(page))); });
    auto section = vm->settingsSection.observe(
        [&](const RemoteSettingsSection& s) { heard.push_back("section:" + std::string(rawValue(s))); });
    // From mappings, entering settings changes previousPage, settingsSection and activePage, and
    // observers hear them in that order. activePage observers therefore already see the new
    // previous page and section. The repeat finds nothing changed and adds nothing.
    vm->navigate(RemoteBarPage::settings, RemoteSettingsSection::general);
    vm->navigate(RemoteBarPage::settings, RemoteSettingsSection::general);
    EXPECT_EQ(heard, (std::vector<std::string>{"previous:mappings", "section:general", "active:settings"}));
}

TEST_F(RemoteBarViewModelTest, EditingOperationsNotifyConfigObserversBeforeRaisingTheCallback)
{
    auto vm = make();
    std::vector<std::string> order;
    auto token = vm->config.observe([&](const AppConfig&) { order.push_back("observer"); });
    vm->onConfigChanged = [&](const AppConfig&) { order.push_back("callback"); };
    // Creating a binding changes the config, so the observer fires first and the callback after
    // it.
    vm->ensureBindingExists("0x00B0");
    // An unchanged binding still reaches the receiver (it saves), but observers hear nothing.
    vm->updateBinding(vm->config->bindings[0]);
    EXPECT_EQ(order, (std::vector<std::string>{"observer", "callback", "callback"}));
}
