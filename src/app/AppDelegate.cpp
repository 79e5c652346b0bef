#include "app/AppDelegate.h"

#include "app/AppTexts.h"
#include "app/ButtonRouter.h"
#include "app/ConfigurationActions.h"
#include "app/LoggingProfileActions.h"
#include "app/PermissionCenter.h"
#include "app/RelaunchCommand.h"
#include "app/VoiceCoordination.h"
#include "platform/ProcessLauncher.h"
#include "ui/RemoteBarViewModel.h"
#include "voice/SystemAudioRouter.h"

#include <utility>

namespace tovaro {

namespace texts = appTexts::lifecycle;

namespace {

// A handler that runs `body` only while the owner of `life` exists.
template <typename Body> auto weakly(const std::shared_ptr<char>& life, Body body)
{
    return [alive = std::weak_ptr<char>(life), body = std::move(body)](auto&&... args) {
        if (alive.expired()) return;
        body(std::forward<decltype(args)>(args)...);
    };
}

} // namespace

AppDelegate::AppDelegate(const AppEnvironment& environment)
    : env_(environment)
    , configStore_(environment.configFile)
    , dispatcher_(environment.eventPoster, environment.processLauncher, environment.workspace, environment.mainQueue)
    , iohidMonitor_(environment.mainQueue, environment.hidSystem, environment.powerSources, environment.powerStatusTool)
    , btleLogMonitor_(environment.mainQueue, environment.logToolPath.value_or(BTLEServerLogMonitor::defaultExecutable))
    , atvvMonitor_(environment.mainQueue, environment.bluetooth)
    , audioBridge_(environment.audioHardware)
    , keyHoldScheduler_(environment.mainQueue)
{
}

AppDelegate::~AppDelegate()
{
    // Handlers still stored in the components must not reach a half-destroyed delegate.
    life_.reset();
}

// --- Launch -----------------------------------------------------------------------------------------

void AppDelegate::applicationDidFinishLaunching()
{
    if (vm_) return;

    // The application icon belongs to the windowing layer, which sets it from the bundle itself.
    AppConfig config = configStore_.load();
    vm_ = std::make_unique<RemoteBarViewModel>(std::move(config), env_.userDefaults, env_.loginItem, env_.wallClock);
    router_ = std::make_unique<ButtonRouter>(env_.mainQueue, *vm_, dispatcher_, keyHoldScheduler_);
    permissionCenter_ = std::make_unique<PermissionCenter>(*this);
    configurationActions_ = std::make_unique<ConfigurationActions>(*this);
    loggingProfile_ = std::make_unique<LoggingProfileActions>(*this);
    voiceCoordination_ = std::make_unique<VoiceCoordination>(*this);

    applyDecoderFlag();

    auto loopback = VirtualMicAudioBridge::findBlackHoleDevice(env_.audioHardware);
    vm_->blackHoleDeviceName.set(loopback ? std::optional<std::string>(loopback->name) : std::nullopt);
    refreshAudioInputState();

    // A default input left on the virtual microphone by an earlier run is put back.
    if (vm_->config->autoSwitchDefaultInput) {
        auto current = SystemAudioRouter(env_.audioHardware).defaultInputDevice();
        if (current && current->isBlackHole) restoreFallbackInputDevice(std::string(appTexts::fallbackReason::launch));
    }

    refreshAccessibilityStatus();
    // Every callback is wired before any monitor starts, so no event arrives unrouted.
    wireCallbacks();
    windowHost_.installMainMenu();
    windowHost_.setupStatusItem();
    startMonitors();
    applyAppearance(vm_->appearanceMode.get());
    applyLaunchSwitches();
    permissionCenter_->startPolling();
}

void AppDelegate::applyLaunchSwitches()
{
    launchOptions_ = LaunchOptions::parse(env_.arguments);
    const LaunchOptions& options = launchOptions_;

    if (options.appearance) {
        // A start-up choice for this run only; the user's stored choice stays as it is.
        vm_->appearanceMode.set(*options.appearance);
        applyAppearance(*options.appearance);
    }
    if (options.openDropdown) vm_->debugOpenDropdown.set(*options.openDropdown);

    MainQueue& queue = env_.mainQueue;
    if (auto request = options.settingsRequest()) {
        const bool activate = !options.noActivate;
        queue.after(switchWindowDelay, weakly(life_, [this, request = *request, activate] {
            openSettingsWindow(request.page, request.section, activate);
        }));
    }
    if (options.openPopover) queue.after(switchPopoverDelay, weakly(life_, [this] { showPopoverIfNeeded(false); }));
}

// --- Wiring -----------------------------------------------------------------------------------------

void AppDelegate::wireCallbacks()
{
    RemoteBarViewModel& vm = *vm_;

    vm.onConfigChanged
        = weakly(life_, [this](const AppConfig& config) { configurationActions_->configChanged(config); });
    vm.onOpenSettings = weakly(life_, [this] { openSettingsWindow(RemoteBarPage::mappings, std::nullopt, true); });
    vm.onOpenKeymapGuide = weakly(life_, [this] { openSettingsWindow(RemoteBarPage::overview, std::nullopt, true); });
    vm.onOpenPage = weakly(life_, [this](RemoteBarPage page, std::optional<RemoteSettingsSection> section) {
        openSettingsWindow(page, section, true);
    });
    vm.onAppearanceChanged = weakly(life_, [this](VeltaAppearanceMode mode) { applyAppearance(mode); });
    vm.onPopoverLayoutChanged = weakly(life_, [this] {
        if (!windowHost_.isPopoverShown()) return;
        env_.mainQueue.post(weakly(life_, [this] { windowHost_.schedulePopoverLayoutSync(); }));
    });
    vm.onRestartMonitors = weakly(life_, [this] { startMonitors(); });
    vm.onRequestAccessibility = weakly(life_, [this] { permissionCenter_->requestAccessibility(); });
    vm.onRelaunchApp = weakly(life_, [this] { relaunch(); });
    vm.onOpenAccessibilitySettings = weakly(life_, [this] { permissionCenter_->openAccessibilitySettings(); });
    vm.onRequestInputMonitoring = weakly(life_, [this] { permissionCenter_->requestInputMonitoring(); });
    vm.onOpenInputMonitoringSettings = weakly(life_, [this] { permissionCenter_->openInputMonitoringSettings(); });
    vm.onOpenBluetoothSettings = weakly(life_, [this] { permissionCenter_->openBluetoothSettings(); });
    vm.onOpenSystemBluetooth = weakly(life_, [this] { permissionCenter_->openSystemBluetooth(); });
    vm.onOpenProfilesSettings = weakly(life_, [this] { permissionCenter_->openProfilesSettings(); });
    vm.onRefreshPermissions = weakly(life_, [this] {
        refreshAccessibilityStatus();
        refreshAudioInputState();
        vm_->refreshLaunchAtLogin();
    });
    // onToggleManualMic, onInstallVirtualMicDriver and onUninstallVirtualMicDriver come with the
    // microphone side, below.
    vm.onInstallMobileConfig = weakly(life_, [this] { loggingProfile_->installMobileConfig(); });
    vm.onRevealMobileConfig = weakly(life_, [this] { loggingProfile_->revealMobileConfig(); });
    vm.onOpenConfigFile = weakly(life_, [this] { configurationActions_->openConfigFile(); });
    vm.onApplyBatchProfile
        = weakly(life_, [this](const BatchProfile& profile) { configurationActions_->applyBatchProfile(profile); });
    vm.onImportConfig = weakly(life_, [this] { configurationActions_->chooseAndImportConfig(); });
    vm.onExportConfig = weakly(life_, [this] { configurationActions_->chooseAndExportConfig(); });
    vm.onTestAction = weakly(life_, [this](const MappedAction& action) { configurationActions_->testAction(action); });
    vm.onResetDefaults = weakly(life_, [this] { configurationActions_->resetDefaults(); });
    vm.onQuit = weakly(life_, [this] { terminate(); });

    dispatcher_.onToggleMouseMode = weakly(life_, [this] { configurationActions_->toggleMouseMode(); });

    router_->updateActiveUsage
        = weakly(life_, [this](std::optional<std::uint16_t> usage) { btleLogMonitor_.updateActiveUsage(usage); });
    router_->refreshAccessibilityStatus = weakly(life_, [this] { refreshAccessibilityStatus(); });

    iohidMonitor_.onDeviceInfoChanged
        = weakly(life_, [this](const RemoteDeviceInfo& info) { deviceInfoChanged(info); });
    iohidMonitor_.onUsageEvent
        = weakly(life_, [this](std::uint16_t usage, std::int64_t reportID, const IOHIDRemoteMonitor::Bytes& bytes) {
              router_->iohidUsageEvent(usage, reportID, bytes);
          });
    iohidMonitor_.onAccessDenied = weakly(life_, [this](bool denied) {
        // May come from another thread: the view model is touched on the main queue only.
        env_.mainQueue.post(weakly(life_, [this, denied] { vm_->iohidOpenDenied.set(denied); }));
    });

    btleLogMonitor_.onRunningChanged = weakly(life_, [this](bool running) { vm_->isLogStreamRunning.set(running); });
    btleLogMonitor_.onRedactedPacket = weakly(life_, [this](std::int64_t reportID) { redactedPacket(reportID); });
    btleLogMonitor_.onUsageEvent
        = weakly(life_, [this](std::uint16_t usage, std::int64_t reportID, const BTLEServerLogMonitor::Bytes& bytes) {
              router_->logUsageEvent(usage, reportID, bytes);
          });
    btleLogMonitor_.onError = weakly(life_, [this](const std::string& message) { logStreamError(message); });

    atvvMonitor_.onStateChanged = weakly(life_, [this](ATVVConnectionState state) {
        vm_->atvvState.set(state);
        if (state != ATVVConnectionState::ready) stopMicBridgeSession(false);
    });
    if (voice.wireVoiceCallbacks) voice.wireVoiceCallbacks();
}

// --- Monitors ---------------------------------------------------------------------------------------

void AppDelegate::startMonitors()
{
    keyHoldScheduler_.cancelAll();
    dispatcher_.releaseAllHeld();
    if (vm_) vm_->isLogRedacted.set(false);
    iohidMonitor_.start();
    btleLogMonitor_.setTargetDeviceUUID(iohidMonitor_.physicalUUID());
    if (hasLogChannel()) btleLogMonitor_.start();
    atvvMonitor_.start();
    appendLog(SignalChannel::system, std::string(texts::noCode), "", std::string(texts::monitorsStarted),
        std::string(texts::monitorsStartedSummary), false);
}

void AppDelegate::deviceInfoChanged(const RemoteDeviceInfo& info)
{
    if (!vm_) return;
    vm_->deviceInfo.set(info);
    btleLogMonitor_.setTargetDeviceUUID(iohidMonitor_.physicalUUID());
    updateStatusIcon();
    if (info.connected) atvvMonitor_.tryConnectIfNeeded();
}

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
    if (onTerminate) {
        onTerminate();
        return;
    }
    applicationWillTerminate();
}

void AppDelegate::relaunch()
{
    const RelaunchCommand command = RelaunchCommand::make(env_.bundlePath, windowHost_.isSettingsWindowVisible());
    // A shell that cannot start is ignored: the application quits either way.
    env_.processLauncher.run(command.path, command.arguments);
    terminate();
}

void AppDelegate::applicationWillTerminate()
{
    if (terminated_) return;
    terminated_ = true;
    if (permissionCenter_) permissionCenter_->stopPolling();
    if (voice.cancelRestoreDefaultInputTimer) voice.cancelRestoreDefaultInputTimer();
    stopMicBridgeSession(true);
    if (voice.didSwitchDefaultInput && voice.didSwitchDefaultInput())
        restoreFallbackInputDevice(std::string(appTexts::fallbackReason::terminate));
    keyHoldScheduler_.cancelAll();
    dispatcher_.releaseAllHeld();
    iohidMonitor_.stop();
    btleLogMonitor_.stop();
    atvvMonitor_.stop();
}

// --- Shared operations ------------------------------------------------------------------------------

void AppDelegate::refreshAccessibilityStatus()
{
    if (permissionCenter_) permissionCenter_->refreshAccessibilityStatus();
}

void AppDelegate::refreshAudioInputState()
{
    if (voice.refreshAudioInputState) voice.refreshAudioInputState();
}

void AppDelegate::stopMicBridgeSession(bool sendClose)
{
    if (voice.stopMicBridgeSession) voice.stopMicBridgeSession(sendClose);
}

void AppDelegate::restoreFallbackInputDevice(const std::string& reason)
{
    if (voice.restoreFallbackInputDevice) voice.restoreFallbackInputDevice(reason);
}

void AppDelegate::fallbackCheck(const std::string& reason)
{
    if (!vm_ || !vm_->config->autoSwitchDefaultInput) return;
    if (voice.isHostMicActive && voice.isHostMicActive()) return;
    if (vm_->isMicStreaming.get()) return;
    auto current = SystemAudioRouter(env_.audioHardware).defaultInputDevice();
    if (current && current->isBlackHole) restoreFallbackInputDevice(reason);
}

void AppDelegate::applyDecoderFlag()
{
    if (vm_) adpcmDecoder_.highNibbleFirst = vm_->config->micHighNibbleFirst;
}

void AppDelegate::openSettingsWindow(
    std::optional<RemoteBarPage> page, std::optional<RemoteSettingsSection> section, bool activateApp)
{
    if (!vm_) return;
    refreshAccessibilityStatus();
    refreshAudioInputState();
    if (page)
        vm_->navigate(*page, section);
    else if (section)
        vm_->settingsSection.set(*section);
    windowHost_.openSettingsWindow(
        WindowRequest{WindowRequest::Kind::settingsWindow, page, section, activateApp, env_.mainQueue.now()});
}

void AppDelegate::showPopoverIfNeeded(bool activateApp)
{
    if (windowHost_.isPopoverShown()) return;
    refreshAccessibilityStatus();
    refreshAudioInputState();
    iohidMonitor_.refreshBattery();
    windowHost_.showPopover(
        WindowRequest{WindowRequest::Kind::popover, std::nullopt, std::nullopt, activateApp, env_.mainQueue.now()});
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
    if (!windowHost_.isPopoverShown()) return;
    env_.mainQueue.post(weakly(life_, [this] { windowHost_.schedulePopoverLayoutSync(); }));
}

void AppDelegate::appendLog(SignalChannel channel, std::string code, std::string rawHex, std::string event,
    std::string actionSummary, bool isWarning)
{
    if (!vm_) return;
    vm_->appendLog(vm_->makeLogEntry(
        channel, std::move(code), std::move(rawHex), std::move(event), std::move(actionSummary), isWarning));
}

} // namespace tovaro
