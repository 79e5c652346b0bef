/*
 * Exercises AppDelegate end to end inside test::AppHarness, whose simulated HID system, audio
 * devices, permissions, workspace, file panels, process launcher, event poster and manual main
 * queue stand in for the desktop. h.launch() builds and starts a delegate; h.make() only builds
 * one, so hooks can be set before applicationDidFinishLaunching. Most tests act the way a user or
 * device would: editing the view-model configuration, sending HID usages, or invoking view-model
 * callbacks. They then check the view model, the saved config file, the log rows (front is the
 * newest) and the simulated side effects. Time-driven behaviour such as the permission poll and
 * deferred hops is stepped with h.queue.advance and runPending.
 */
#include "app/AppDelegate.h"

#include "app/AppTexts.h"
#include "model/MacKeyCodes.h"

#include "app/ButtonRouter.h"
#include "app/PermissionCenter.h"
#include "core/Files.h"
#include "support/ActionBuilders.h"
#include "support/AppHarness.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

using namespace tovaro;
using testing::ElementsAre;
using testing::StartsWith;
using Request = SimWorkspace::Request;

namespace {

// The mac key code that the default binding of usage 0x0041 must produce; the HID report test
// compares it after passing the posted key through macKeyCode.
constexpr uint16_t keyReturn = 36;

// Tells when a watch starts on the HID system: the first is the HID monitor's start.
class ProbeHidSystem final : public HidSystem {
public:
    // Holds only a reference, so the wrapped HID system must outlive the probe; the harness-owned
    // h.hid does.
    explicit ProbeHidSystem(HidSystem& inner)
        : inner_(inner)
    {
    }
    std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override
    {
        return inner_.enumerate(vendorId, productId);
    }
    // Runs the hook before forwarding, so the hook sees the delegate exactly as it stands when a
    // monitor begins watching, before any device can arrive.
    WatchResult watch(
        uint16_t vendorId, uint16_t productId, DeviceCallback onArrival, DeviceCallback onRemoval) override
    {
        if (onWatch) onWatch();
        return inner_.watch(vendorId, productId, std::move(onArrival), std::move(onRemoval));
    }
    OpenResult open(const std::string& path, size_t maxReportLength, ReportCallback onReport) override
    {
        return inner_.open(path, maxReportLength, std::move(onReport));
    }
    // Set by the test after the delegate is constructed but before launch; it stays empty for the
    // enumerate and open paths.
    std::function<void()> onWatch;

private:
    HidSystem& inner_;
};

// Each test gets a fresh harness, so config files, the clock and the simulated devices never carry
// over between tests.
class AppDelegateTest : public testing::Test {
protected:
    // The user edits the configuration in the view model, which announces it.
    void changeConfig(const std::function<void(AppConfig&)>& edit)
    {
        // config.modify only changes the stored value; calling onConfigChanged afterwards with the
        // new value is what makes the delegate save and apply it, as the real editing path would.
        h.vm().config.modify(edit);
        h.vm().onConfigChanged(h.vm().config.get());
    }
    // Replaces the press action of every binding with this code and drops its long press. Without
    // that, a hold could resolve to the long-press action and the press checks would not hold.
    void bind(const std::string& code, MappedAction press)
    {
        changeConfig([&](AppConfig& config) {
            for (auto& binding : config.bindings)
                if (binding.code == code) {
                    binding.press = press;
                    binding.longPress.reset();
                }
        });
    }
    test::AppHarness h;
};

// A modifier-hold action for fn: the dispatcher keeps fn in modifierState().held while the bound
// button is down. Several tests use this to see whether a key is still held.
const MappedAction holdFn = test::actions::withModifier(ActionKind::modifierHold, "fn");

// --- Launch and wiring ---------------------------------------------------------------------------

TEST_F(AppDelegateTest, EveryCallbackIsWiredBeforeTheFirstMonitorStarts)
{
    // The delegate gets the probe instead of the harness HID, so every watch call passes through
    // onWatch.
    ProbeHidSystem probe(h.hid);
    AppDelegate app(h.environment({.hidSystem = &probe}));

    // Only the first watch is inspected, because that is the HID monitor's start and so the
    // earliest point a device callback could fire; later starts return at once.
    int starts = 0;
    probe.onWatch = [&] {
        if (++starts > 1) return;
        RemoteBarViewModel& vm = *app.vm();
        // A callback left unset at this moment could miss an event from the monitor just starting,
        // so every view-model, dispatcher, monitor and router hook is checked for being a
        // non-empty function.
        const std::vector<std::pair<const char*, bool>> wired{
            {"onConfigChanged", bool(vm.onConfigChanged)},
            {"onOpenSettings", bool(vm.onOpenSettings)},
            {"onOpenKeymapGuide", bool(vm.onOpenKeymapGuide)},
            {"onOpenPage", bool(vm.onOpenPage)},
            {"onPopoverLayoutChanged", bool(vm.onPopoverLayoutChanged)},
            {"onAppearanceChanged", bool(vm.onAppearanceChanged)},
            {"onRestartMonitors", bool(vm.onRestartMonitors)},
            {"onRequestAccessibility", bool(vm.onRequestAccessibility)},
            {"onOpenAccessibilitySettings", bool(vm.onOpenAccessibilitySettings)},
            {"onRequestInputMonitoring", bool(vm.onRequestInputMonitoring)},
            {"onOpenInputMonitoringSettings", bool(vm.onOpenInputMonitoringSettings)},
            {"onRelaunchApp", bool(vm.onRelaunchApp)},
            {"onOpenBluetoothSettings", bool(vm.onOpenBluetoothSettings)},
            {"onOpenSystemBluetooth", bool(vm.onOpenSystemBluetooth)},
            {"onOpenProfilesSettings", bool(vm.onOpenProfilesSettings)},
            {"onRefreshPermissions", bool(vm.onRefreshPermissions)},
            {"onToggleManualMic", bool(vm.onToggleManualMic)},
            {"onInstallVirtualMicDriver", bool(vm.onInstallVirtualMicDriver)},
            {"onUninstallVirtualMicDriver", bool(vm.onUninstallVirtualMicDriver)},
            {"onInstallMobileConfig", bool(vm.onInstallMobileConfig)},
            {"onRevealMobileConfig", bool(vm.onRevealMobileConfig)},
            {"onOpenConfigFile", bool(vm.onOpenConfigFile)},
            {"onImportConfig", bool(vm.onImportConfig)},
            {"onExportConfig", bool(vm.onExportConfig)},
            {"onApplyBatchProfile", bool(vm.onApplyBatchProfile)},
            {"onTestAction", bool(vm.onTestAction)},
            {"onResetDefaults", bool(vm.onResetDefaults)},
            {"onQuit", bool(vm.onQuit)},
            {"dispatcher.onToggleMouseMode", bool(app.dispatcher().onToggleMouseMode)},
            {"iohid.onDeviceInfoChanged", bool(app.hidMonitor().onDeviceInfoChanged)},
            {"iohid.onUsageEvent", bool(app.hidMonitor().onUsageEvent)},
            {"iohid.onAccessDenied", bool(app.hidMonitor().onAccessDenied)},
            {"log.onRunningChanged", bool(app.btleLogMonitor().onRunningChanged)},
            {"log.onRedactedPacket", bool(app.btleLogMonitor().onRedactedPacket)},
            {"log.onUsageEvent", bool(app.btleLogMonitor().onUsageEvent)},
            {"log.onError", bool(app.btleLogMonitor().onError)},
            {"atvv.onStateChanged", bool(app.atvvMonitor().onStateChanged)},
            {"atvv.onCapabilities", bool(app.atvvMonitor().onCapabilities)},
            {"atvv.onAudioSync", bool(app.atvvMonitor().onAudioSync)},
            {"atvv.onAudioStart", bool(app.atvvMonitor().onAudioStart)},
            {"atvv.onAudioStop", bool(app.atvvMonitor().onAudioStop)},
            {"atvv.onAudioPacket", bool(app.atvvMonitor().onAudioPacket)},
            {"atvv.onVoicePressed", bool(app.atvvMonitor().onVoicePressed)},
            {"atvv.onVoiceReleased", bool(app.atvvMonitor().onVoiceReleased)},
            {"router.updateActiveUsage", bool(app.router()->updateActiveUsage)},
            {"router.refreshAccessibilityStatus", bool(app.router()->refreshAccessibilityStatus)},
            {"router.micSelection", bool(app.router()->micSelection)},
        };
        // The name goes into the failure message, so a missing hook is reported by name and not
        // only as a false value.
        for (const auto& [name, isSet] : wired) EXPECT_TRUE(isSet) << name;
        // The atvv monitor is the last to start: its central does not exist yet.
        EXPECT_EQ(app.atvvMonitor().state(), ATVVConnectionState::idle);
    };
    app.applicationDidFinishLaunching();
    // Exactly one watch during launch; a second one would mean a monitor was started twice.
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(app.windowHost().isMainMenuInstalled());
    EXPECT_TRUE(app.windowHost().isStatusItemCreated());
    // The newest row records that monitoring started, and its summary lists the three channels.
    EXPECT_EQ(app.vm()->logs->front().event, "监听已启动");
    EXPECT_EQ(app.vm()->logs->front().actionSummary, "IOHID + BTLEServer + ATVV");
}

TEST_F(AppDelegateTest, LaunchLoadsTheConfigurationFileIntoTheViewModel)
{
    AppConfig stored = AppConfig::defaultConfig();
    stored.longPressMs = 777;
    stored.micHighNibbleFirst = false;
    {
        // The temporary stream is destroyed at the end of the block, so the file is flushed and
        // closed before the delegate reads it at launch.
        std::ofstream(h.configFile()) << stored.encode();
    }
    AppDelegate& app = h.launch();
    EXPECT_EQ(app.vm()->config.get(), stored);
    // The nibble-order setting from the file must reach the ADPCM decoder, not only the view
    // model.
    EXPECT_FALSE(app.adpcmDecoder().highNibbleFirst);
}

TEST_F(AppDelegateTest, LaunchRestoresADefaultInputLeftOnTheVirtualMicrophone)
{
    // A built-in microphone and the virtual remote microphone both exist, and the user has left
    // the virtual one as the default input.
    const auto mic = h.audio.addDevice(SimAudioDevice::builtInMicrophone());
    const auto virtualMic = h.audio.addDevice(SimAudioDevice::vendrelRemoteMic());
    h.audio.userSelectsDefaultInput(virtualMic);
    AppDelegate& app = h.launch();
    // Launch switches the default input back to the real microphone and logs the restore row.
    EXPECT_EQ(h.audio.defaultInputDevice(), mic);
    EXPECT_THAT(h.logEvents(), testing::Contains("启动恢复桌面麦"));
    EXPECT_EQ(app.vm()->blackHoleDeviceName.get(), "Vendrel Remote Mic");

    // A real microphone chosen by the user is left alone.
    const auto history = h.audio.defaultInputHistory().size();
    AppDelegate& again = h.launch();
    EXPECT_EQ(h.audio.defaultInputDevice(), mic);
    EXPECT_EQ(h.audio.defaultInputHistory().size(), history);
    EXPECT_THAT(h.logEvents(), testing::Not(testing::Contains("启动恢复桌面麦")));
    EXPECT_EQ(again.vm()->currentDefaultInputName.get(), "MacBook Pro Microphone");
}

// attachRemote makes the remote appear; the log monitor's target UUID is stored upper-cased
// ("uuid-abc" becomes "UUID-ABC").
TEST_F(AppDelegateTest, HidReportOfTheAttachedRemoteRunsItsBinding)
{
    AppDelegate& app = h.launch();
    h.attachRemote("uuid-abc");
    EXPECT_TRUE(app.vm()->deviceInfo->connected);
    EXPECT_EQ(app.btleLogMonitor().targetDeviceUUID(), "UUID-ABC");
    h.sendUsage(0x0041);
    // Usage 0 releases the button, so the press and the release give two keystrokes (down and up)
    // and two counted packets.
    h.sendUsage(0);
    const auto keys = h.poster.keyStrokes();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(macKeyCode(keys[0].key), keyReturn);
    // The press row sits one behind the newest (release) row; its raw text shows report 2 with
    // usage 0x0041 as bytes 41 00, low byte first.
    EXPECT_EQ(app.vm()->logs->at(1).rawHex, "R2: 41 00");
    EXPECT_EQ(app.vm()->logs->at(1).event, "按下触发");
    EXPECT_EQ(app.vm()->iohidPacketCount.get(), 2);
}

TEST_F(AppDelegateTest, LogMonitorEventsBecomeRowsAndState)
{
    AppDelegate& app = h.launch();
    RemoteBarViewModel& vm = *app.vm();
    vm.markProfileVerified(true);

    // A redacted packet means the logging profile is not effective, so verification is withdrawn,
    // the redaction counter rises and the row is a warning carrying ID #3.
    app.btleLogMonitor().onRedactedPacket(3);
    EXPECT_TRUE(vm.isLogRedacted.get());
    EXPECT_FALSE(vm.profileVerified.get());
    EXPECT_EQ(vm.redactedCount.get(), 1);
    EXPECT_EQ(vm.lastSignalText.get(), "ID #3 收到 <private>（需描述文件）");
    const SignalLogEntry redacted = vm.logs->front();
    EXPECT_EQ(redacted.channel, SignalChannel::btleLog);
    EXPECT_EQ(redacted.code, "ID #3");
    EXPECT_EQ(redacted.rawHex, "<private>");
    EXPECT_EQ(redacted.event, "报文被脱敏");
    EXPECT_EQ(redacted.actionSummary, "安装蓝牙调试描述文件后可解码");
    EXPECT_TRUE(redacted.isWarning);

    app.btleLogMonitor().onError("log: exited with status 1");
    const SignalLogEntry error = vm.logs->front();
    EXPECT_EQ(error.code, "ERR");
    EXPECT_EQ(error.event, "日志流提示");
    EXPECT_EQ(error.actionSummary, "log: exited with status 1");
    EXPECT_TRUE(error.isWarning);

    app.btleLogMonitor().onRunningChanged(true);
    EXPECT_TRUE(vm.isLogStreamRunning.get());

    // A decoded report through the log channel proves the profile again.
    app.btleLogMonitor().onUsageEvent(0x0041, 1, {0x07});
    EXPECT_FALSE(vm.isLogRedacted.get());
    EXPECT_TRUE(vm.profileVerified.get());
    EXPECT_EQ(vm.logs->front().rawHex, "R1: 07");
    EXPECT_EQ(vm.logs->front().channel, SignalChannel::btleLog);
}

TEST_F(AppDelegateTest, AccessDeniedReachesTheViewModelOnTheMainQueue)
{
    AppDelegate& app = h.launch();
    // The report is applied only through a hop to the main queue, so the flag stays false until
    // runPending runs that hop.
    app.hidMonitor().onAccessDenied(true);
    EXPECT_FALSE(app.vm()->iohidOpenDenied.get());
    h.queue.runPending();
    EXPECT_TRUE(app.vm()->iohidOpenDenied.get());
}

TEST_F(AppDelegateTest, LogChannelStartsOnlyWithALogTool)
{
    // The default harness provides no log tool, so the delegate neither opens the log channel nor
    // asks for the stream.
    AppDelegate& app = h.launch();
    EXPECT_FALSE(app.hasLogChannel());
    EXPECT_FALSE(app.btleLogMonitor().isStreamWanted());
}

TEST_F(AppDelegateTest, RestartingMonitorsReleasesHeldKeysAndClearsRedaction)
{
    AppDelegate& app = h.launch();
    h.attachRemote();
    // fn is held through the bound button before the restart.
    bind("0x0041", holdFn);
    h.sendUsage(0x0041);
    EXPECT_EQ(app.dispatcher().modifierState().held.count(ModifierName::fn), 1u);
    app.vm()->isLogRedacted.set(true);
    // A restart must drop held modifiers and the redaction flag, and logs a new start row.
    app.vm()->onRestartMonitors();
    EXPECT_TRUE(app.dispatcher().modifierState().held.empty());
    EXPECT_FALSE(app.vm()->isLogRedacted.get());
    EXPECT_EQ(app.vm()->logs->front().event, "监听已启动");
}

TEST_F(AppDelegateTest, PageCallbacksOpenTheSettingsWindowOnTheirPage)
{
    AppDelegate& app = h.launch();
    RemoteBarViewModel& vm = *app.vm();
    // Plain settings opens the mappings page, the keymap guide opens the overview, and onOpenPage
    // passes its page and section through. Every request activates the app, and the view model
    // follows the last one.
    vm.onOpenSettings();
    vm.onOpenKeymapGuide();
    vm.onOpenPage(RemoteBarPage::settings, RemoteSettingsSection::permissions);
    const auto& requests = app.windowHost().requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].page, RemoteBarPage::mappings);
    EXPECT_EQ(requests[1].page, RemoteBarPage::overview);
    EXPECT_EQ(requests[2].page, RemoteBarPage::settings);
    EXPECT_EQ(requests[2].section, RemoteSettingsSection::permissions);
    for (const auto& request : requests) EXPECT_TRUE(request.activateApp);
    EXPECT_EQ(vm.activePage.get(), RemoteBarPage::settings);
    EXPECT_EQ(vm.settingsSection.get(), RemoteSettingsSection::permissions);
}

TEST_F(AppDelegateTest, PopoverLayoutFollowsOnlyWhileThePopoverIsShown)
{
    AppDelegate& app = h.launch();
    // A layout change while the popover is hidden queues nothing that syncs, even after
    // runPending.
    app.vm()->onPopoverLayoutChanged();
    h.queue.runPending();
    EXPECT_EQ(app.windowHost().popoverLayoutSyncs(), 0u);
    // A second show while the popover is already visible adds no request.
    app.showPopoverIfNeeded(true);
    app.showPopoverIfNeeded(true); // already shown: nothing more
    ASSERT_EQ(app.windowHost().requests().size(), 1u);
    EXPECT_EQ(app.windowHost().requests()[0].kind, WindowRequest::Kind::popover);
    // While shown, the sync is deferred to the next main-queue turn, so nothing happens until
    // runPending.
    app.vm()->onPopoverLayoutChanged();
    EXPECT_EQ(app.windowHost().popoverLayoutSyncs(), 0u); // on the next turn of the main queue
    h.queue.runPending();
    EXPECT_EQ(app.windowHost().popoverLayoutSyncs(), 1u);
    // Opening the settings window closes the popover.
    app.vm()->onOpenSettings();
    EXPECT_FALSE(app.windowHost().isPopoverShown());
}

TEST_F(AppDelegateTest, TheMenuBarItemsClickShowsThePopoverActivatedAndTheNextOneClosesIt)
{
    // make, not launch, so the status-item and request hooks are installed before
    // applicationDidFinishLaunching creates the item.
    AppDelegate& app = h.make();
    int itemsCreated = 0;
    int closes = 0;
    std::vector<WindowRequest> shown;
    app.windowHost().onSetupStatusItem = [&] {
        // The windows are made for the view model, which exists by now.
        EXPECT_NE(app.vm(), nullptr);
        ++itemsCreated;
    };
    app.windowHost().onRequest = [&](const WindowRequest& request) { shown.push_back(request); };
    app.windowHost().onClosePopover = [&] { ++closes; };
    app.applicationDidFinishLaunching();
    h.queue.runPending();
    // The item already exists after launch, so this call must not create a second one.
    app.windowHost().setupStatusItem(); // once only
    EXPECT_EQ(itemsCreated, 1);

    // The first click shows the popover as an activating request; the second click closes it.
    app.togglePopover();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, WindowRequest::Kind::popover);
    EXPECT_TRUE(shown[0].activateApp);
    EXPECT_TRUE(app.windowHost().isPopoverShown());
    app.togglePopover();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(app.windowHost().isPopoverShown());
    // Closing an already hidden popover does not reach onClosePopover, so closes stays 1.
    app.windowHost().closePopover(); // already hidden: nothing to do
    EXPECT_EQ(closes, 1);
    // The windows closed it themselves (a click outside): the next click shows it again.
    app.togglePopover();
    // popoverClosed tells the delegate the windows hid the popover themselves, so the next toggle
    // shows it again rather than closing it. That gives three shown requests and still one close.
    app.windowHost().popoverClosed();
    app.togglePopover();
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(closes, 1);
}

TEST_F(AppDelegateTest, OnALinuxDesktopTheDesktopActionsAndTheirTextsFollowThatDesktop)
{
    // The flavour is set before launch, and the view model reports it.
    h.desktopFlavour = DesktopFlavour::linuxDesktop;
    AppDelegate& app = h.launch();
    EXPECT_EQ(app.vm()->desktopFlavour, DesktopFlavour::linuxDesktop);
    h.attachRemote();
    bind("0x0041", test::actions::systemAction("lockScreen"));
    h.sendUsage(0x0041);
    // The session lock of logind, not the macOS shortcut, and the row says so.
    ASSERT_FALSE(h.launcher.launches().empty());
    EXPECT_EQ(h.launcher.launches().back().path, "/usr/bin/loginctl");
    EXPECT_EQ(h.launcher.launches().back().arguments, (std::vector<std::string>{"lock-session"}));
    EXPECT_TRUE(h.poster.keyStrokes().empty());
    EXPECT_EQ(h.vm().logs->front().actionSummary, "锁定屏幕");

    bind("0x0041", test::actions::systemAction("appSwitch"));
    // With posting made ineffective, the test action still reports the Linux wording of appSwitch,
    // including Alt+Tab.
    h.poster.setEffective(false);
    app.vm()->onTestAction(test::actions::systemAction("appSwitch"));
    EXPECT_NE(h.vm().logs->front().actionSummary.find("切换上一应用 (Alt+Tab)"), std::string::npos)
        << h.vm().logs->front().actionSummary;
}

// --- Configuration actions -----------------------------------------------------------------------

TEST_F(AppDelegateTest, SwitchingOffWhileAKeyIsHeldReleasesItAtOnce)
{
    AppDelegate& app = h.launch();
    h.attachRemote();
    bind("0x0041", holdFn);
    h.sendUsage(0x0041);
    // fn is held by the bound button before the switch-off.
    ASSERT_EQ(app.dispatcher().modifierState().held.count(ModifierName::fn), 1u);
    changeConfig([](AppConfig& config) { config.enabled = false; });
    // Turning the mapping off releases the held fn at once; the last posted keystroke is the
    // key-up.
    EXPECT_TRUE(app.dispatcher().modifierState().held.empty());
    EXPECT_FALSE(h.poster.keyStrokes().back().down);
}

TEST_F(AppDelegateTest, SwitchingOffWhileTheAirMouseMovesStopsIt)
{
    AppDelegate& app = h.launch();
    h.attachRemote();
    // With mouse mode on, usage 0x0042 starts the air-mouse loop.
    changeConfig([](AppConfig& config) { config.mouseModeEnabled = true; });
    h.sendUsage(0x0042);
    ASSERT_TRUE(app.dispatcher().isMouseLoopRunning());
    changeConfig([](AppConfig& config) { config.enabled = false; });
    // Switching off stops the loop; advancing the clock a second afterwards posts no further
    // pointer events.
    EXPECT_FALSE(app.dispatcher().isMouseLoopRunning());
    const auto moves = h.poster.pointerEvents().size();
    h.queue.advance(1);
    EXPECT_EQ(h.poster.pointerEvents().size(), moves);
}

TEST_F(AppDelegateTest, ConfigurationChangeIsSavedAndApplied)
{
    AppDelegate& app = h.launch();
    changeConfig([](AppConfig& config) {
        config.micHighNibbleFirst = false;
        config.micBridgeEnabled = false;
    });
    // Every change is written to the config file, which decodes to the view model's config, and
    // the nibble order reaches the decoder on each change.
    EXPECT_EQ(AppConfig::decode(*files::read(h.configFile())), app.vm()->config.get());
    EXPECT_FALSE(app.adpcmDecoder().highNibbleFirst);
    changeConfig([](AppConfig& config) { config.micHighNibbleFirst = true; });
    EXPECT_TRUE(app.adpcmDecoder().highNibbleFirst);
}

TEST_F(AppDelegateTest, ExportThenImportRestoresTheSameConfiguration)
{
    AppDelegate& app = h.launch();
    RemoteBarViewModel& vm = *app.vm();
    // The edited config differs from the defaults in several fields, including a non-ASCII label,
    // so the round trip checks more than one field.
    changeConfig([](AppConfig& config) {
        config.longPressMs = 900;
        config.fallbackInputDeviceName = "USB Microphone";
        config.bindings[1].label = "Up / 上";
    });
    const AppConfig edited = vm.config.get();
    const auto exported = h.dir / "my-mappings.json";

    // The panel suggests tovaro-mappings.json as the name; the answer redirects the save to
    // my-mappings.json, whose bytes must equal the encoded config.
    h.panels.answerNextSave(exported);
    vm.onExportConfig();
    EXPECT_THAT(h.panels.shown(), ElementsAre("save:tovaro-mappings.json"));
    EXPECT_EQ(vm.lastSignalText.get(), "已导出：my-mappings.json");
    EXPECT_EQ(*files::read(exported), edited.encode());

    // A reset brings back the defaults both in memory and in the file, so the import afterwards
    // has to change both back.
    vm.onResetDefaults();
    EXPECT_EQ(vm.config.get(), AppConfig::defaultConfig());
    EXPECT_EQ(AppConfig::decode(*files::read(h.configFile())), AppConfig::defaultConfig());

    h.panels.answerNextOpen(exported);
    // Importing the exported file restores the edited config, saves it, and names the file in the
    // status line.
    vm.onImportConfig();
    EXPECT_EQ(vm.config.get(), edited);
    EXPECT_EQ(AppConfig::decode(*files::read(h.configFile())), edited);
    EXPECT_EQ(vm.lastSignalText.get(), "已导入配置：my-mappings.json");
}

TEST_F(AppDelegateTest, ImportOfAnUnusableFileChangesNothingAndSaysWhy)
{
    AppDelegate& app = h.launch();
    RemoteBarViewModel& vm = *app.vm();
    changeConfig([](AppConfig& config) { config.longPressMs = 900; });
    const AppConfig before = vm.config.get();
    // The stored bytes are kept so each failed import can be shown to leave the file exactly as it
    // was.
    const std::string storedBefore = *files::read(h.configFile());

    AppConfig noBindings = AppConfig::defaultConfig();
    noBindings.bindings.clear();
    struct Case {
        const char* name;
        std::optional<std::string> content; // nullopt: no such file
    };
    // One case each: no file, text that is not JSON, a field of the wrong type, a config with no
    // bindings, and an array in place of an object.
    const std::vector<Case> cases{
        {"missing.json", std::nullopt},
        {"garbage.json", "{ not json"},
        {"wrong-type.json", R"({"bindings": 3})"},
        {"empty-bindings.json", noBindings.encode()},
        {"array.json", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = h.dir / c.name;
        // The missing-file case writes nothing, so the path does not exist when the panel returns
        // it.
        if (c.content) std::ofstream(file) << *c.content;
        // Each case resets the status line, so a message left from the previous case cannot
        // satisfy the check.
        vm.lastSignalText.set("unchanged");
        h.panels.answerNextOpen(file);
        vm.onImportConfig();
        EXPECT_EQ(vm.config.get(), before);
        EXPECT_EQ(*files::read(h.configFile()), storedBefore);
        // The status is the failure text, then the file name, then ": " and a reason; the newest
        // row is a warning with the failure event.
        EXPECT_TRUE(
            vm.lastSignalText->starts_with(std::string(appTexts::lifecycle::importFailedStatus) + c.name + ": "))
            << vm.lastSignalText.get();
        EXPECT_EQ(vm.logs->front().event, appTexts::lifecycle::importFailedEvent);
        EXPECT_TRUE(vm.logs->front().isWarning);
    }
    // A cancelled panel does nothing either.
    vm.onImportConfig();
    EXPECT_EQ(vm.config.get(), before);
}

TEST_F(AppDelegateTest, AFailedExportSaysSo)
{
    AppDelegate& app = h.launch();
    // The folder does not exist, so the write fails. The status carries the full target path, the
    // row is a warning, and no file appears.
    const auto target = h.dir / "no-such-folder" / "x.json";
    h.panels.answerNextSave(target);
    app.vm()->onExportConfig();
    EXPECT_EQ(app.vm()->lastSignalText.get(), std::string(appTexts::lifecycle::exportFailedStatus) + target.string());
    EXPECT_TRUE(app.vm()->logs->front().isWarning);
    EXPECT_FALSE(std::filesystem::exists(target));
}

// One wrong part of the file costs only that part: the other bindings work, and the problem is in
// the view model, the signal log and the status line; the file is left as it was.
TEST_F(AppDelegateTest, AConfigurationWithOneBadBindingStartsWithTheOthersAndSaysWhatIsWrong)
{
    AppConfig config = AppConfig::defaultConfig();
    nlohmann::json json = config.toJSON();
    // Only binding 0 is broken, by giving its press an action kind that names nothing; the file is
    // then written with writeAtomically before launch.
    json["bindings"][0]["press"] = nlohmann::json{{"kind", "warp"}};
    const std::string badCode = json["bindings"][0]["code"];
    const std::string text = json.dump(2);
    ASSERT_TRUE(files::writeAtomically(h.configFile(), text));

    AppDelegate& app = h.launch();
    RemoteBarViewModel& vm = *app.vm();
    // Launch drops just that binding: one fewer than the defaults, and none with its code.
    EXPECT_EQ(vm.config->bindings.size(), config.bindings.size() - 1);
    for (const ButtonBinding& binding : vm.config->bindings) EXPECT_NE(binding.code, badCode);
    ASSERT_EQ(vm.configProblems->size(), 1u);
    // The single problem names the JSON path of the bad field and the offending value; the same
    // path appears in the diagnostic summary.
    EXPECT_TRUE(vm.configProblems->front().starts_with("bindings[0].press.kind: \"warp\" names no action kind"))
        << vm.configProblems->front();
    bool logged = false;
    for (const SignalLogEntry& row : vm.logs.get())
        logged = logged || (row.event == appTexts::lifecycle::configProblemEvent && row.isWarning);
    EXPECT_TRUE(logged);
    EXPECT_NE(vm.diagnosticSummaryText().find("bindings[0].press.kind"), std::string::npos);
    // The file is not rewritten to drop the bad binding; it still holds the text as written.
    EXPECT_EQ(*files::read(h.configFile()), text);

    // OK (the Return key) still works.
    h.attachRemote();
    h.sendUsage(0x0041);
    h.sendUsage(0);
    ASSERT_FALSE(h.poster.keyStrokes().empty());
    EXPECT_EQ(h.poster.keyStrokes().front().key, Key::enter);
}

TEST_F(AppDelegateTest, BatchProfileReplacesOnlyTheBindings)
{
    AppDelegate& app = h.launch();
    RemoteBarViewModel& vm = *app.vm();
    changeConfig([](AppConfig& config) { config.longPressMs = 800; });
    // A batch profile swaps in its bindings but keeps other settings: longPressMs stays 800. The
    // result is saved, reported in the status line, and logged as a BATCH row.
    const BatchProfile& profile = RemoteButtonCatalog::batchProfiles().at(1);
    vm.onApplyBatchProfile(profile);
    EXPECT_EQ(vm.config->bindings, profile.makeBindings());
    EXPECT_EQ(vm.config->longPressMs, 800);
    EXPECT_EQ(AppConfig::decode(*files::read(h.configFile())), vm.config.get());
    EXPECT_EQ(vm.lastSignalText.get(), "已批量套用：" + profile.title);
    EXPECT_EQ(vm.logs->front().code, "BATCH");
    EXPECT_EQ(vm.logs->front().event, "套用方案");
    EXPECT_EQ(vm.logs->front().actionSummary, profile.title);
}

// A reset, an import and a profile each keep what they replace: beside the file, and for one step
// of undo in the window. An edit afterwards ends the offer.
TEST_F(AppDelegateTest, WhatAResetAnImportOrAProfileReplacedCanBeBroughtBack)
{
    AppDelegate& app = h.launch();
    RemoteBarViewModel& vm = *app.vm();
    // longPressMs 900 is exported to mine.json for the import case. The previous copy lives beside
    // the config as its path plus ".previous".
    changeConfig([](AppConfig& config) { config.longPressMs = 900; });
    const auto exported = h.dir / "mine.json";
    h.panels.answerNextSave(exported);
    vm.onExportConfig();
    auto previousFile = h.configFile();
    previousFile += ".previous";

    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> replace;
        std::string offer;
    };
    const BatchProfile& profile = RemoteButtonCatalog::batchProfiles().at(1);
    // The import case first edits longPressMs to 700, so importing mine.json (900) actually
    // replaces something.
    const std::vector<Case> cases{
        {"reset", [] {}, [&] { vm.onResetDefaults(); }, "已恢复默认设置"},
        {"profile", [] {}, [&] { vm.onApplyBatchProfile(profile); }, "已套用 " + profile.title},
        {"import", [&] { changeConfig([](AppConfig& config) { config.longPressMs = 700; }); },
            [&] {
                h.panels.answerNextOpen(exported);
                vm.onImportConfig();
            },
            "已导入 mine.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const AppConfig before = vm.config.get();
        c.replace();
        // The undo offer names what was done, and the .previous file holds the config from before
        // the replacement.
        EXPECT_EQ(vm.configUndo.get(), c.offer);
        EXPECT_EQ(AppConfig::decode(files::read(previousFile).value_or("")), before);
        // Undo restores the config in memory and on disk, withdraws the offer and reports it; a
        // second undo changes nothing.
        vm.onUndoConfigChange();
        EXPECT_EQ(vm.config.get(), before);
        EXPECT_EQ(AppConfig::decode(*files::read(h.configFile())), before);
        EXPECT_EQ(vm.configUndo.get(), std::nullopt);
        EXPECT_EQ(vm.lastSignalText.get(), "已撤销，配置已还原");
        // Once only.
        vm.onUndoConfigChange();
        EXPECT_EQ(vm.config.get(), before);
    }
    // Trace: reset and profile each undo back to 900; the import case sets 700, imports 900 and
    // undoes back to 700, which is where the loop ends.
    EXPECT_EQ(vm.config->longPressMs, 700);

    // An edit after a reset ends the offer: undo would take the edit away too.
    vm.onResetDefaults();
    // Any edit after a reset withdraws the offer, so undo leaves the edited 650 in place.
    changeConfig([](AppConfig& config) { config.longPressMs = 650; });
    EXPECT_EQ(vm.configUndo.get(), std::nullopt);
    vm.onUndoConfigChange();
    EXPECT_EQ(vm.config->longPressMs, 650);
}

TEST_F(AppDelegateTest, RefusedTestActionIsReportedAndASentOneLeavesNoTrace)
{
    AppDelegate& app = h.launch();
    RemoteBarViewModel& vm = *app.vm();
    MappedAction action;
    action.kind = ActionKind::keyCombo;
    action.keyCode = keyReturn;

    // A granted test action posts its key down and up (two keystrokes) and adds no row.
    const auto rows = vm.logs->size();
    vm.onTestAction(action);
    EXPECT_EQ(h.poster.keyStrokes().size(), 2u);
    EXPECT_EQ(vm.logs->size(), rows);

    // With posting refused, the test action refreshes the permission flag before reporting. It
    // sets the status line and a system-channel TEST warning whose summary ends with the action's
    // summary in brackets.
    h.poster.setGranted(false);
    vm.onTestAction(action);
    EXPECT_FALSE(vm.isEventControlGranted.get()); // refreshed first
    EXPECT_EQ(vm.lastSignalText.get(), "未发送：缺少辅助功能权限");
    const SignalLogEntry row = vm.logs->front();
    EXPECT_EQ(row.channel, SignalChannel::system);
    EXPECT_EQ(row.code, "TEST");
    EXPECT_EQ(row.event, "被系统拦截");
    EXPECT_EQ(row.actionSummary, "缺少辅助功能/PostEvent 权限 (" + action.summary() + ")");
    EXPECT_TRUE(row.isWarning);
}

TEST_F(AppDelegateTest, MouseToggleFlipsSavesAndReports)
{
    AppDelegate& app = h.launch();
    RemoteBarViewModel& vm = *app.vm();
    h.attachRemote();
    // The toggle flips mouse mode on, saves it to the file, and reports it in the status line.
    h.sendUsage(0x0189); // bound to the air-mouse toggle by default
    EXPECT_TRUE(vm.config->mouseModeEnabled);
    EXPECT_EQ(vm.lastSignalText.get(), "飞鼠模式：已开启");
    EXPECT_TRUE(AppConfig::decode(*files::read(h.configFile()))->mouseModeEnabled);
    h.sendUsage(0);
    h.sendUsage(0x0042);
    EXPECT_TRUE(app.dispatcher().isMouseLoopRunning());
    // 0x0042 is still held from the line before; pressing the toggle releases it, then turns mouse
    // mode off and stops the loop.
    h.sendUsage(0x0189); // another button: releases 0x0042, then toggles off
    EXPECT_FALSE(vm.config->mouseModeEnabled);
    EXPECT_FALSE(app.dispatcher().isMouseLoopRunning());
    EXPECT_EQ(vm.lastSignalText.get(), "飞鼠模式：已关闭");
}

TEST_F(AppDelegateTest, ConfigFileIsRevealedInTheFileViewer)
{
    AppDelegate& app = h.launch();
    app.vm()->onOpenConfigFile();
    // The request is a reveal of the config file's path, not an open.
    EXPECT_EQ(h.workspace.requests().back(), (Request{"reveal", h.configFile().string()}));
}

// --- Permissions ---------------------------------------------------------------------------------

TEST_F(AppDelegateTest, PermissionPollPublishesOnlyChanges)
{
    AppDelegate& app = h.launch();
    RemoteBarViewModel& vm = *app.vm();
    // At launch everything is granted.
    EXPECT_TRUE(vm.isAccessibilityTrusted.get());
    EXPECT_EQ(vm.bluetoothPermission.get(), SystemPermissionState::granted);
    EXPECT_EQ(vm.inputMonitoringPermission.get(), SystemPermissionState::granted);

    SubscriptionSet subscriptions;
    int changes = 0;
    vm.observeAll(subscriptions, [&] { ++changes; });
    // Four 1.5-second poll periods with nothing changed must publish no change to any observer.
    h.queue.advance(1.5 * 4);
    EXPECT_EQ(changes, 0);

    h.poster.setEffective(false);
    // From 6.0 s the next poll falls at 7.5 s, so 1.49 s later nothing has been seen yet and 0.02
    // s more reveals the ineffective posting. Control stays granted while the trusted flag turns
    // false.
    h.queue.advance(1.49);
    EXPECT_TRUE(vm.isEventPostingEffective.get());
    h.queue.advance(0.02);
    EXPECT_FALSE(vm.isEventPostingEffective.get());
    EXPECT_TRUE(vm.isEventControlGranted.get());
    EXPECT_FALSE(vm.isAccessibilityTrusted.get());
}

TEST_F(AppDelegateTest, PermissionStatesMapToTheViewModel)
{
    AppDelegate& app = h.launch();
    RemoteBarViewModel& vm = *app.vm();
    using BT = Permissions::BluetoothState;
    using IM = Permissions::RemoteAccess;
    // Both unasked and unknown Bluetooth states show as not determined; only available shows as
    // granted.
    const std::vector<std::pair<BT, SystemPermissionState>> bluetooth{
        {BT::notAsked, SystemPermissionState::notDetermined}, {BT::unknown, SystemPermissionState::notDetermined},
        {BT::restricted, SystemPermissionState::restricted}, {BT::unauthorized, SystemPermissionState::denied},
        {BT::poweredOff, SystemPermissionState::off}, {BT::unavailable, SystemPermissionState::unavailable},
        {BT::available, SystemPermissionState::granted}};
    for (auto [authorization, state] : bluetooth) {
        h.permissions.setBluetoothState(authorization);
        app.refreshAccessibilityStatus();
        EXPECT_EQ(vm.bluetoothPermission.get(), state);
    }
    const std::vector<std::pair<IM, SystemPermissionState>> input{{IM::denied, SystemPermissionState::denied},
        {IM::unknown, SystemPermissionState::notDetermined}, {IM::granted, SystemPermissionState::granted}};
    for (auto [access, state] : input) {
        h.permissions.setRemoteAccess(access);
        app.refreshAccessibilityStatus();
        EXPECT_EQ(vm.inputMonitoringPermission.get(), state);
    }
    // The HID-denied flag survives a refresh while input monitoring is denied, and is cleared once
    // it is granted.
    vm.iohidOpenDenied.set(true);
    h.permissions.setRemoteAccess(IM::denied);
    app.refreshAccessibilityStatus();
    EXPECT_TRUE(vm.iohidOpenDenied.get());
    h.permissions.setRemoteAccess(IM::granted);
    app.refreshAccessibilityStatus();
    EXPECT_FALSE(vm.iohidOpenDenied.get());
}

TEST_F(AppDelegateTest, LoggingProfileInstallationIsFollowedByThePoll)
{
    AppDelegate& app = h.launch();
    RemoteBarViewModel& vm = *app.vm();
    vm.markProfileVerified(true);
    vm.isLogRedacted.set(true);
    // A plist enabling private data is written at the first profile path the poll checks; the next
    // poll reports the profile installed and clears the redaction flag.
    const auto subsystem = h.bluetoothProfilePaths().front();
    std::filesystem::create_directories(subsystem.parent_path());
    std::ofstream(subsystem) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>DEFAULT-OPTIONS</key><dict>
<key>Enable-Private-Data</key><true/><key>Level</key><dict><key>Enable</key><string>debug</string></dict>
</dict></dict></plist>)";
    h.queue.advance(1.5);
    EXPECT_TRUE(vm.isBluetoothLogProfileInstalled.get());
    EXPECT_FALSE(vm.isLogRedacted.get());

    // Removing the file is noticed on the next poll.
    std::filesystem::remove(subsystem);
    h.queue.advance(1.5);
    EXPECT_FALSE(vm.isBluetoothLogProfileInstalled.get());
    EXPECT_FALSE(vm.profileVerified.get()); // nothing was decoded in this run
}

TEST_F(AppDelegateTest, PermissionRequestsAskTheSystemOpenThePaneAndRecheck)
{
    AppDelegate& app = h.launch();
    RemoteBarViewModel& vm = *app.vm();
    // The request reaches the system once and opens the accessibility pane URL; the revoked grant
    // shows only after the recheck 1 s later.
    vm.onRequestAccessibility();
    EXPECT_EQ(h.permissions.eventPostingRequests(), 1u);
    EXPECT_EQ(h.workspace.requests().back(),
        (Request{"url", "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"}));
    h.poster.setGranted(false);
    h.queue.advance(0.99); // before the next poll tick and the recheck
    EXPECT_TRUE(vm.isEventControlGranted.get());
    h.queue.advance(0.02);
    EXPECT_FALSE(vm.isEventControlGranted.get());

    // Input monitoring has its own request counter and pane URL.
    vm.onRequestInputMonitoring();
    EXPECT_EQ(h.permissions.remoteAccessRequests(), 1u);
    EXPECT_EQ(h.workspace.requests().back(),
        (Request{"url", "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent"}));
}

TEST_F(AppDelegateTest, SettingsPaneCallbacksOpenTheirLocations)
{
    AppDelegate& app = h.launch();
    RemoteBarViewModel& vm = *app.vm();
    // Pointers to the view model's function members are stored, so each call runs whatever the
    // delegate wired in, and the last workspace request must be that pane's URL.
    const std::vector<std::pair<std::function<void()>*, std::string>> cases{
        {&vm.onOpenAccessibilitySettings,
            "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"},
        {&vm.onOpenInputMonitoringSettings,
            "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent"},
        {&vm.onOpenBluetoothSettings, "x-apple.systempreferences:com.apple.preference.security?Privacy_Bluetooth"},
        {&vm.onOpenSystemBluetooth, "x-apple.systempreferences:com.apple.BluetoothSettings"},
        {&vm.onOpenProfilesSettings, "x-apple.systempreferences:com.apple.Profiles-Settings.extension"},
    };
    for (const auto& [callback, url] : cases) {
        (*callback)();
        EXPECT_EQ(h.workspace.requests().back(), (Request{"url", url}));
    }
}

TEST_F(AppDelegateTest, LocationThatIsNotAURLOpensNothing)
{
    AppDelegate& app = h.launch();
    // A plain string is no URL, and "%zz" is no valid escape, so neither is passed to the
    // workspace.
    app.permissions()->openSettingsLocation("not a url");
    app.permissions()->openSettingsLocation("x-apple.systempreferences:bad%zz");
    EXPECT_TRUE(h.workspace.requests().empty());
}

// --- Logging profile -----------------------------------------------------------------------------

TEST_F(AppDelegateTest, LoggingProfileIsOpenedThenTheProfilesPane)
{
    // The profile sits in the default bundle's Resources; addFile makes it exist for the simulated
    // workspace.
    const std::string profile = "/Applications/Tovaro.app/Contents/Resources/Tovaro-BluetoothLogging.mobileconfig";
    h.workspace.addFile(profile);
    AppDelegate& app = h.launch();
    app.vm()->onInstallMobileConfig();
    // The profile opens first as a file URL, with a row telling where to finish the install.
    EXPECT_THAT(h.workspace.requests(), ElementsAre(Request{"url", "file://" + profile}));
    EXPECT_EQ(app.vm()->logs->front().event, "已打开描述文件");
    EXPECT_EQ(app.vm()->logs->front().actionSummary, "请在 系统设置 → 通用 → 设备管理 完成安装");
    // The profiles pane follows only after 0.5 s: at 0.49 s there is still one request, and at
    // 0.51 s the pane URL is the last one.
    h.queue.advance(0.49);
    EXPECT_EQ(h.workspace.requests().size(), 1u);
    h.queue.advance(0.02);
    EXPECT_EQ(h.workspace.requests().back(),
        (Request{"url", "x-apple.systempreferences:com.apple.Profiles-Settings.extension"}));

    app.vm()->onRevealMobileConfig();
    EXPECT_EQ(h.workspace.requests().back(), (Request{"reveal", profile}));
}

TEST_F(AppDelegateTest, LoggingProfileInABundleWithBlanksGetsAnEncodedFileURL)
{
    h.bundlePath = "/Users/me/My Apps/Tovaro.app";
    h.workspace.addFile(h.bundlePath + "/Contents/Resources/Tovaro-BluetoothLogging.mobileconfig");
    AppDelegate& app = h.launch();
    app.vm()->onInstallMobileConfig();
    // The space in "My Apps" is percent-encoded as %20 in the file URL.
    EXPECT_EQ(h.workspace.requests().front().target,
        "file:///Users/me/My%20Apps/Tovaro.app/Contents/Resources/Tovaro-BluetoothLogging.mobileconfig");
}

TEST_F(AppDelegateTest, MissingLoggingProfileMakesBothActionsDoNothing)
{
    // No profile file was added, so install and reveal both do nothing, even after time passes,
    // and add no row.
    AppDelegate& app = h.launch();
    const auto rows = app.vm()->logs->size();
    app.vm()->onInstallMobileConfig();
    app.vm()->onRevealMobileConfig();
    h.queue.advance(1);
    EXPECT_TRUE(h.workspace.requests().empty());
    EXPECT_EQ(app.vm()->logs->size(), rows);
}

// --- Relaunch and shutdown -----------------------------------------------------------------------

TEST_F(AppDelegateTest, RelaunchPassesTheBundleAsAParameterAndTerminates)
{
    // The bundle path holds quotes, $() and backticks. It goes to sh as the separate positional
    // argument $1, so it never becomes part of the script text; the launch arguments must match
    // exactly.
    h.bundlePath = "/Applications/It's \"odd\" $(touch pwned) `id`.app";
    AppDelegate& app = h.launch();
    app.vm()->onRelaunchApp();
    ASSERT_EQ(h.launcher.launches().size(), 1u);
    EXPECT_EQ(h.launcher.launches()[0],
        (SimProcessLauncher::Launch{"/bin/sh", {"-c", "sleep 0.4; open -n \"$1\"", "sh", h.bundlePath}}));
    EXPECT_TRUE(app.isTerminated());
}

TEST_F(AppDelegateTest, RelaunchFromTheVisibleSettingsWindowReopensIt)
{
    AppDelegate& app = h.launch();
    int hostTerminations = 0;
    // With a host terminate hook, the delegate calls it rather than shutting down itself.
    app.onTerminate = [&] { ++hostTerminations; };
    app.vm()->onOpenSettings();
    app.vm()->onRelaunchApp();
    // The settings window is visible, so the reopen command appends --args --open-settings.
    EXPECT_EQ(h.launcher.launches().back().arguments.at(1), "sleep 0.4; open -n \"$1\" --args --open-settings");
    EXPECT_EQ(hostTerminations, 1);
    EXPECT_FALSE(app.isTerminated()); // the host ends the process and calls the shutdown itself
}

TEST_F(AppDelegateTest, OnALinuxDesktopRelaunchRunsTheProgramAgainWithItsServices)
{
    h.desktopFlavour = DesktopFlavour::linuxDesktop;
    h.bundlePath = "/usr/bin/tovaro";
    h.relaunchArguments = {"--remote", "demo"};
    AppDelegate& app = h.launch();
    app.vm()->onOpenSettings();
    app.vm()->onRelaunchApp();
    ASSERT_EQ(h.launcher.launches().size(), 1u);
    // The script execs "$@": the program path, its original relaunch arguments, then
    // --open-settings.
    EXPECT_EQ(h.launcher.launches()[0],
        (SimProcessLauncher::Launch{"/bin/sh",
            {"-c", "sleep 0.4; exec \"$@\"", "sh", "/usr/bin/tovaro", "--remote", "demo", "--open-settings"}}));
    EXPECT_TRUE(app.isTerminated());
}

TEST_F(AppDelegateTest, ShutdownReleasesKeysStopsTheMonitorsAndRunsOnce)
{
    AppDelegate& app = h.launch();
    h.attachRemote();
    bind("0x0041", holdFn);
    h.sendUsage(0x0041);
    ASSERT_FALSE(app.dispatcher().modifierState().held.empty());

    // Quit releases held keys, stops the HID monitor and the permission poll, and returns the ATVV
    // monitor to idle.
    app.vm()->onQuit();
    EXPECT_TRUE(app.dispatcher().modifierState().held.empty());
    EXPECT_FALSE(app.hidMonitor().isStarted());
    EXPECT_FALSE(app.permissions()->isPolling());
    EXPECT_EQ(app.atvvMonitor().state(), ATVVConnectionState::idle);
    const auto rows = app.vm()->logs->size();
    // A second shutdown call must add no row.
    app.applicationWillTerminate(); // only once
    EXPECT_EQ(app.vm()->logs->size(), rows);
    // Nothing is routed any more.
    const auto events = h.poster.posted().size();
    // Seventy seconds of timers after shutdown post no events, so nothing is routed.
    h.queue.advance(70);
    EXPECT_EQ(h.poster.posted().size(), events);
}

TEST_F(AppDelegateTest, HandlersDoNothingOnceTheDelegateIsGone)
{
    AppDelegate& app = h.launch();
    // The copied handler outlives the delegate; calling it afterwards and advancing the clock must
    // post no keystroke.
    auto onUsage = app.hidMonitor().onUsageEvent; // a copy outlives the delegate
    h.delegate.reset();
    onUsage(0x0041, 1, {});
    h.queue.advance(2);
    EXPECT_TRUE(h.poster.keyStrokes().empty());
}

} // namespace
