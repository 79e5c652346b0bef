/*
 * Owns the application's components and joins them together. Components that need no view model
 * are built in the constructor. Launch loads the configuration and creates the view model and the
 * objects that depend on it, in dependency order. It then wires every callback through life_
 * guards before any monitor starts. Remote events flow from the HID and log monitors to the
 * router, and link and redaction events go to the view model's log. Termination runs once and
 * cancels key timers and held keys before stopping the monitors.
 */
#include "app/AppDelegate.h"

#include "app/AppTexts.h"
#include "app/ButtonRouter.h"
#include "app/ConfigurationActions.h"
#include "app/PermissionCenter.h"
#include "app/RelaunchCommand.h"
#include "app/VoiceCoordination.h"
#include "macos/app/LoggingProfileActions.h"
#include "platform/ProcessLauncher.h"
#include "ui/RemoteBarViewModel.h"

#include <utility>

namespace tovaro {

namespace texts = appTexts::lifecycle;

AppDelegate::AppDelegate(const AppEnvironment& environment)
    : env_(environment)
    , configStore_(environment.configFile)
    , dispatcher_(environment.eventPoster, environment.processLauncher, environment.workspace, environment.mainQueue,
          environment.desktopFlavour)
    , hidMonitor_(environment.mainQueue, environment.hidSystem, environment.powerSources, environment.powerStatusTool)
    , btleLogMonitor_(environment.mainQueue, environment.logToolPath.value_or(BTLEServerLogMonitor::defaultExecutable))
    , atvvMonitor_(environment.mainQueue, environment.bluetooth)
    , audioBridge_(environment.audioSystem, PlayoutReserve::Settings{}, environment.audioDeviceHints.loopback)
    , keyHoldScheduler_(environment.mainQueue)
{
}

AppDelegate::~AppDelegate()
{
    // Handlers still stored in the components must not reach a half-destroyed delegate.
    life_.end();
}

// --- Launch -----------------------------------------------------------------------------------------

void AppDelegate::applicationDidFinishLaunching()
{
    // A second launch call changes nothing once the view model exists.
    if (vm_) return;

    // The application icon belongs to the windowing layer, which sets it from the bundle itself.
    // What loading finds wrong is shown once the view model and the actions exist.
    std::optional<ConfigStore::LoadReport> loadReport;
    std::vector<std::filesystem::path> keptCopies;
    // Both handlers capture locals by reference, so problems found while loading are collected
    // here and reported only after configurationActions_ exists.
    configStore_.onLoadProblems = [&loadReport](const ConfigStore::LoadReport& report) { loadReport = report; };
    configStore_.onBrokenFileKept = [&keptCopies](const std::filesystem::path& copy) { keptCopies.push_back(copy); };
    AppConfig config = configStore_.load();
    // Cleared because it points at a local that ends with this call.
    configStore_.onLoadProblems = nullptr;
    vm_ = std::make_unique<RemoteBarViewModel>(std::move(config), env_.userDefaults, env_.loginItem, env_.wallClock);
    RemoteBarViewModel& vm = *vm_;
    vm.desktopFlavour = env_.desktopFlavour;
    // The router needs the view model, dispatcher and key scheduler, and must exist before
    // VoiceCoordination, which takes *router_.
    router_ = std::make_unique<ButtonRouter>(env_.mainQueue, vm, dispatcher_, keyHoldScheduler_);
    permissionCenter_ = std::make_unique<PermissionCenter>(PermissionCenter::Parts{env_.mainQueue, env_.eventPoster,
        env_.permissions, env_.workspace, vm, windowHost_, env_.bluetoothProfilePaths});
    voiceCoordination_ = std::make_unique<VoiceCoordination>(
        VoiceCoordination::Parts{env_.mainQueue, atvvMonitor_, audioBridge_, env_.audioSystem, adpcmDecoder_, vm,
            *router_, env_.privilegedShell, env_.bundlePath, env_.virtualMicInstallation},
        life_.guard([this] { updateStatusIcon(); }));
    voiceCoordination_->inputs().setDeviceHints(env_.audioDeviceHints);
    // Created after voiceCoordination_ because it takes its mic().
    configurationActions_ = std::make_unique<ConfigurationActions>(ConfigurationActions::Parts{
        configStore_, vm, dispatcher_, keyHoldScheduler_, voiceCoordination_->mic(), env_.workspace, env_.filePanels});
    // Replaces the launch-only handler that wrote into the local keptCopies.
    configStore_.onBrokenFileKept
        = life_.guard([this](const std::filesystem::path& copy) { configurationActions_->reportKeptCopy(copy); });
    if (loadReport) configurationActions_->reportProblems(loadReport->file, loadReport->problems, loadReport->replaced);
    for (const auto& copy : keptCopies) configurationActions_->reportKeptCopy(copy);
    loggingProfile_ = std::make_unique<LoggingProfileActions>(env_.mainQueue, env_.workspace, vm, env_.bundlePath);

    // The decoder flag, and a default input left on the virtual microphone by an earlier run is
    // put back.
    voiceCoordination_->mic().applyLaunchRules();

    refreshAccessibilityStatus();
    // Every callback is wired before any monitor starts, so no event arrives unrouted.
    wireCallbacks();
    windowHost_.installMainMenu();
    windowHost_.setupStatusItem();
    // Monitors start only after the menu and status item exist.
    startMonitors();
    applyAppearance(vm_->appearanceMode.get());
    // Kept as launchOptions_; a reopen parses its own options and does not change this member.
    launchOptions_ = LaunchOptions::parse(env_.arguments);
    applyLaunchOptions(launchOptions_);
    // Permission polling starts last, after everything it refreshes is in place.
    permissionCenter_->startPolling();
}

void AppDelegate::handleReopen(const std::vector<std::string>& arguments)
{
    // Reopens before launch or after termination are ignored.
    if (!vm_ || terminated_) return;
    const LaunchOptions options = LaunchOptions::parse(arguments);
    // A reopen with no options only shows the popover, activating the app.
    if (options == LaunchOptions{}) {
        showPopoverIfNeeded(true);
        return;
    }
    applyLaunchOptions(options);
}

void AppDelegate::applyLaunchOptions(const LaunchOptions& options)
{
    if (options.appearance) {
        // A start-up choice for this run only; the user's stored choice stays as it is.
        vm_->appearanceMode.set(*options.appearance);
        applyAppearance(*options.appearance);
    }
    if (options.openDropdown) vm_->debugOpenDropdown.set(*options.openDropdown);

    MainQueue& queue = env_.mainQueue;
    // Opened after switchWindowDelay; the guard makes the task do nothing if the delegate has
    // ended, and the returned timer is detached rather than kept.
    if (auto request = options.settingsRequest()) {
        const bool activate = !options.noActivate;
        queue
            .after(switchWindowDelay, life_.guard([this, request = *request, activate] {
                openSettingsWindow(request.page, request.section, activate);
            }))
            .detach();
    }
    // The popover request has its own delay, switchPopoverDelay, and does not activate the app.
    if (options.openPopover)
        queue.after(switchPopoverDelay, life_.guard([this] { showPopoverIfNeeded(false); })).detach();
}

// --- Wiring -----------------------------------------------------------------------------------------

void AppDelegate::wireCallbacks()
{
    // Every handler is wrapped by life_.guard, so once life_ ends none of them reaches this
    // object.
    RemoteBarViewModel& vm = *vm_;

    vm.onConfigChanged = life_.guard([this](const AppConfig& config) { configurationActions_->configChanged(config); });
    vm.onOpenSettings = life_.guard([this] { openSettingsWindow(RemoteBarPage::mappings, std::nullopt, true); });
    vm.onOpenKeymapGuide = life_.guard([this] { openSettingsWindow(RemoteBarPage::overview, std::nullopt, true); });
    vm.onOpenPage = life_.guard([this](RemoteBarPage page, std::optional<RemoteSettingsSection> section) {
        openSettingsWindow(page, section, true);
    });
    vm.onAppearanceChanged = life_.guard([this](VeltaAppearanceMode mode) { applyAppearance(mode); });
    vm.onPopoverLayoutChanged = life_.guard([this] { schedulePopoverLayoutSync(); });
    vm.onRestartMonitors = life_.guard([this] { startMonitors(); });
    vm.onRequestAccessibility = life_.guard([this] { permissionCenter_->requestAccessibility(); });
    vm.onRelaunchApp = life_.guard([this] { relaunch(); });
    vm.onOpenAccessibilitySettings = life_.guard([this] { permissionCenter_->openAccessibilitySettings(); });
    vm.onRequestInputMonitoring = life_.guard([this] { permissionCenter_->requestInputMonitoring(); });
    vm.onOpenInputMonitoringSettings = life_.guard([this] { permissionCenter_->openInputMonitoringSettings(); });
    vm.onOpenBluetoothSettings = life_.guard([this] { permissionCenter_->openBluetoothSettings(); });
    vm.onOpenSystemBluetooth = life_.guard([this] { permissionCenter_->openSystemBluetooth(); });
    vm.onOpenProfilesSettings = life_.guard([this] { permissionCenter_->openProfilesSettings(); });
    // Refreshes accessibility, audio input and launch-at-login state together.
    vm.onRefreshPermissions = life_.guard([this] {
        refreshAccessibilityStatus();
        refreshAudioInputState();
        vm_->refreshLaunchAtLogin();
    });
    // onToggleManualMic, onInstallVirtualMicDriver and onUninstallVirtualMicDriver come with the
    // microphone side, below.
    vm.onInstallMobileConfig = life_.guard([this] { loggingProfile_->installMobileConfig(); });
    vm.onRevealMobileConfig = life_.guard([this] { loggingProfile_->revealMobileConfig(); });
    vm.onOpenConfigFile = life_.guard([this] { configurationActions_->openConfigFile(); });
    vm.onApplyBatchProfile
        = life_.guard([this](const BatchProfile& profile) { configurationActions_->applyBatchProfile(profile); });
    vm.onImportConfig = life_.guard([this] { configurationActions_->chooseAndImportConfig(); });
    vm.onExportConfig = life_.guard([this] { configurationActions_->chooseAndExportConfig(); });
    vm.onTestAction = life_.guard([this](const MappedAction& action) { configurationActions_->testAction(action); });
    vm.onResetDefaults = life_.guard([this] { configurationActions_->resetDefaults(); });
    vm.onUndoConfigChange = life_.guard([this] { configurationActions_->undoLastReplacement(); });
    vm.onQuit = life_.guard([this] { terminate(); });

    // Toggling mouse mode goes through the configuration actions.
    dispatcher_.onToggleMouseMode = life_.guard([this] { configurationActions_->toggleMouseMode(); });

    // The router reports the active usage to the log monitor.
    router_->updateActiveUsage
        = life_.guard([this](std::optional<std::uint16_t> usage) { btleLogMonitor_.updateActiveUsage(usage); });
    router_->refreshAccessibilityStatus = life_.guard([this] { refreshAccessibilityStatus(); });

    // Device, usage and link events from the HID monitor go to this object and the router.
    hidMonitor_.onDeviceInfoChanged = life_.guard([this](const RemoteDeviceInfo& info) { deviceInfoChanged(info); });
    hidMonitor_.onUsageEvent
        = life_.guard([this](std::uint16_t usage, std::int64_t reportID, const HidRemoteMonitor::Bytes& bytes) {
              router_->iohidUsageEvent(usage, reportID, bytes);
          });
    hidMonitor_.onLinkChanged = life_.guard(
        [this](RemoteLinkChange change, const RemoteDeviceInfo& link) { remoteLinkChanged(change, link); });
    hidMonitor_.onAccessDenied = life_.guard([this](bool denied) {
        // May come from another thread: the view model is touched on the main queue only.
        env_.mainQueue.post(life_.guard([this, denied] { vm_->iohidOpenDenied.set(denied); }));
    });

    btleLogMonitor_.onRunningChanged = life_.guard([this](bool running) { vm_->isLogStreamRunning.set(running); });
    btleLogMonitor_.onRedactedPacket = life_.guard([this](std::int64_t reportID) { redactedPacket(reportID); });
    btleLogMonitor_.onUsageEvent
        = life_.guard([this](std::uint16_t usage, std::int64_t reportID, const BTLEServerLogMonitor::Bytes& bytes) {
              router_->logUsageEvent(usage, reportID, bytes);
          });
    btleLogMonitor_.onError = life_.guard([this](const std::string& message) { logStreamError(message); });

    // The configuration and permission components reach back into this object only through these
    // guarded handlers.
    configurationActions_->updateStatusIcon = life_.guard([this] { updateStatusIcon(); });
    configurationActions_->schedulePopoverLayoutSync = life_.guard([this] { schedulePopoverLayoutSync(); });
    configurationActions_->refreshAccessibilityStatus = life_.guard([this] { refreshAccessibilityStatus(); });
    permissionCenter_->refreshAudioInputState = life_.guard([this] { refreshAudioInputState(); });
    loggingProfile_->openProfilesSettings = life_.guard([this] { permissionCenter_->openProfilesSettings(); });

    // The voice monitor's callbacks (its state changes too) and the view model's microphone and
    // driver callbacks.
    voiceCoordination_->wireCallbacks();
}

// --- Monitors ---------------------------------------------------------------------------------------

void AppDelegate::startMonitors()
{
    // Key-hold timers are cancelled and held keys released before the monitors restart, so nothing
    // stays pressed across a restart.
    keyHoldScheduler_.cancelAll();
    dispatcher_.releaseAllHeld();
    // Redaction is shown again only if a redacted packet arrives after the restart.
    if (vm_) vm_->isLogRedacted.set(false);
    hidMonitor_.start();
    // The target UUID is read after the HID monitor starts.
    btleLogMonitor_.setTargetDeviceUUID(hidMonitor_.physicalUUID());
    // The log stream starts only when hasLogChannel() holds.
    if (hasLogChannel()) btleLogMonitor_.start();
    atvvMonitor_.start();
    appendLog(SignalChannel::system, std::string(texts::noCode), "", std::string(texts::monitorsStarted),
        std::string(texts::monitorsStartedSummary), false);
}

void AppDelegate::deviceInfoChanged(const RemoteDeviceInfo& info)
{
    if (!vm_) return;
    vm_->deviceInfo.set(info);
    btleLogMonitor_.setTargetDeviceUUID(hidMonitor_.physicalUUID());
    updateStatusIcon();
    // A connected device also prompts the voice monitor to connect if needed.
    if (info.connected) atvvMonitor_.tryConnectIfNeeded();
}

void AppDelegate::remoteLinkChanged(RemoteLinkChange change, const RemoteDeviceInfo& link)
{
    // batteryPercent 80 gives "80" followed by texts::percent; no percentage gives an empty
    // string.
    const std::string battery
        = link.batteryPercent ? std::to_string(*link.batteryPercent) + std::string(texts::percent) : std::string();
    std::string_view event = texts::linkConnected;
    std::string summary = link.name;
    // A connect message reads name, separator and battery; a disconnect shows the name only, and a
    // battery change (below) shows the battery only.
    if (battery.size() && change != RemoteLinkChange::disconnected)
        summary += std::string(texts::linkSeparator) + battery;
    switch (change) {
    case RemoteLinkChange::connected:
        break;
    case RemoteLinkChange::reconnected:
        event = texts::linkReconnected;
        break;
    case RemoteLinkChange::disconnected:
        event = texts::linkDisconnected;
        break;
    case RemoteLinkChange::battery:
        event = texts::linkBattery;
        summary = battery;
        break;
    }
    appendLog(SignalChannel::system, std::string(texts::noCode), "", std::string(event), summary, false);
}

// Marks the log as redacted, unverifies the profile, counts the packet and records a warning log
// entry.
void AppDelegate::redactedPacket(std::int64_t reportID)
{
    if (!vm_) return;
    const std::string id = std::to_string(reportID);
    vm_->isLogRedacted.set(true);
    vm_->markProfileVerified(false);
    vm_->redactedCount.set(vm_->redactedCount.get() + 1);
    vm_->lastSignalText.set(std::string(texts::redactedCodePrefix) + id + std::string(texts::redactedStatusSuffix));
    appendLog(SignalChannel::btleLog, std::string(texts::redactedCodePrefix) + id, std::string(texts::redactedRaw),
        std::string(texts::redactedEvent), std::string(texts::redactedSummary), true);
}

void AppDelegate::logStreamError(const std::string& message)
{
    appendLog(
        SignalChannel::btleLog, std::string(texts::logErrorCode), "", std::string(texts::logErrorEvent), message, true);
}

// --- Termination ------------------------------------------------------------------------------------

void AppDelegate::terminate()
{
    // A termination handler set by the host takes over; otherwise cleanup runs here directly.
    if (onTerminate) {
        onTerminate();
        return;
    }
    applicationWillTerminate();
}

void AppDelegate::relaunch()
{
    // The command takes into account whether the settings window is open.
    const RelaunchCommand command = RelaunchCommand::make(
        env_.bundlePath, windowHost_.isSettingsWindowVisible(), env_.desktopFlavour, env_.relaunchArguments);
    // A shell that cannot start is ignored: the application quits either way.
    env_.processLauncher.run(command.path, command.arguments);
    terminate();
}

void AppDelegate::applicationWillTerminate()
{
    // Runs once; terminate and the host may both reach here.
    if (terminated_) return;
    terminated_ = true;
    if (permissionCenter_) permissionCenter_->stopPolling();
    // The remote's microphone is closed and the default input put back.
    if (voiceCoordination_) voiceCoordination_->mic().shutdown();
    // Timers are cancelled before held keys are released, so no pending long-press or repeat
    // handler fires afterwards.
    keyHoldScheduler_.cancelAll();
    dispatcher_.releaseAllHeld();
    hidMonitor_.stop();
    btleLogMonitor_.stop();
    atvvMonitor_.stop();
}

// --- Shared operations ------------------------------------------------------------------------------

void AppDelegate::refreshAccessibilityStatus()
{
    // Before launch there is no permission centre and the call does nothing.
    if (permissionCenter_) permissionCenter_->refreshAccessibilityStatus();
}

void AppDelegate::refreshAudioInputState()
{
    if (voiceCoordination_) voiceCoordination_->inputs().refreshAudioInputState();
}

void AppDelegate::openSettingsWindow(
    std::optional<RemoteBarPage> page, std::optional<RemoteSettingsSection> section, bool activateApp)
{
    if (!vm_) return;
    refreshAccessibilityStatus();
    refreshAudioInputState();
    // A page is navigated to with its section; a section alone only changes the settings section.
    if (page)
        vm_->navigate(*page, section);
    else if (section)
        vm_->settingsSection.set(*section);
    windowHost_.openSettingsWindow(
        WindowRequest{WindowRequest::Kind::settingsWindow, page, section, activateApp, env_.mainQueue.now()});
}

void AppDelegate::showPopoverIfNeeded(bool activateApp)
{
    // Returns early when already shown, so the refreshes run only when the popover is about to
    // appear.
    if (windowHost_.isPopoverShown()) return;
    refreshAccessibilityStatus();
    refreshAudioInputState();
    hidMonitor_.refreshBattery();
    windowHost_.showPopover(
        WindowRequest{WindowRequest::Kind::popover, std::nullopt, std::nullopt, activateApp, env_.mainQueue.now()});
}

void AppDelegate::togglePopover()
{
    if (windowHost_.isPopoverShown())
        windowHost_.closePopover();
    else
        showPopoverIfNeeded(true);
}

void AppDelegate::applyAppearance(VeltaAppearanceMode mode)
{
    windowHost_.applyAppearance(mode);
}

void AppDelegate::updateStatusIcon()
{
    windowHost_.updateStatusIcon();
}

void AppDelegate::schedulePopoverLayoutSync()
{
    // Only a shown popover needs layout; the sync is posted to run later on the main queue.
    if (!windowHost_.isPopoverShown()) return;
    env_.mainQueue.post(life_.guard([this] { windowHost_.schedulePopoverLayoutSync(); }));
}

void AppDelegate::appendLog(SignalChannel channel, std::string code, std::string rawHex, std::string event,
    std::string actionSummary, bool isWarning)
{
    // Entries before launch, when no view model exists, are dropped.
    if (!vm_) return;
    vm_->appendLog(vm_->makeLogEntry(
        channel, std::move(code), std::move(rawHex), std::move(event), std::move(actionSummary), isWarning));
}

} // namespace tovaro
