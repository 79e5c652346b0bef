#pragma once

#include "actions/ActionDispatcher.h"
#include "actions/KeyHoldScheduler.h"
#include "app/AppEnvironment.h"
#include "app/LaunchOptions.h"
#include "app/WindowHost.h"
#include "core/Lifetime.h"
#include "input/HidRemoteMonitor.h"
#include "macos/input/BTLEServerLogMonitor.h"
#include "model/ConfigStore.h"
#include "ui/RemoteBarPage.h"
#include "ui/RemoteSettingsSection.h"
#include "ui/SignalLogEntry.h"
#include "ui/VeltaAppearanceMode.h"
#include "voice/ATVVADPCMDecoder.h"
#include "voice/ATVVVoiceMonitor.h"
#include "voice/VirtualMicAudioBridge.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tovaro {

class ButtonRouter;
class ConfigurationActions;
class LoggingProfileActions;
class PermissionCenter;
class RemoteBarViewModel;
class VoiceCoordination;

// The application's hub. It creates and owns every long-lived component (configuration store,
// dispatcher, hold scheduler, the three monitors, the audio bridge and the decoder) and, from
// launch on, the view model; it fills every component callback once (wireCallbacks) with
// handlers that route events between them, and runs the launch and shutdown sequences. Its
// work is split among collaborators, one per file: button routing (ButtonRouter), permissions
// (PermissionCenter), configuration actions (ConfigurationActions), the logging profile
// (LoggingProfileActions), the window side (WindowHost) and the microphone side
// (VoiceCoordination), whose rules for launch, configuration changes and termination the
// delegate calls at their places in its sequences.
//
// Main queue only. Every handler stored into a component or the view model, and every deferred
// task, is guarded by the delegate's lifetime and does nothing once it is gone.
class AppDelegate {
public:
    static constexpr double switchWindowDelay = 0.15;
    static constexpr double switchPopoverDelay = 0.35;

    // The environment's services must outlive the delegate.
    explicit AppDelegate(const AppEnvironment& environment);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // --- Lifecycle -----------------------------------------------------------------------------
    // The launch sequence: configuration and view model, microphone state, permissions, every
    // callback, main menu and menu-bar item, the monitors, appearance, the command-line
    // switches and the permission poll, in that order.
    void applicationDidFinishLaunching();
    // The shutdown sequence; runs once.
    void applicationWillTerminate();
    // Fills every callback of the view model and the components.
    void wireCallbacks();
    // (Re)starts the input and voice monitors after releasing everything held.
    void startMonitors();
    // Ends the application: asks the host (onTerminate), or runs the shutdown sequence itself
    // when there is no host.
    void terminate();
    // Starts a new instance of the application 0.4 s from now, then terminates this one.
    void relaunch();
    // Another start of the application while this one runs hands its launch switches over: they
    // apply as at launch, with the same delays. Without any switch it is like a second click on
    // the application's icon, which shows the popover. The launch's own options stay as they were.
    void handleReopen(const std::vector<std::string>& arguments);

    // The host's way to end the process (it then calls applicationWillTerminate).
    std::function<void()> onTerminate;

    // --- Operations other parts call -----------------------------------------------------------
    void refreshAccessibilityStatus();
    void refreshAudioInputState();
    void openSettingsWindow(
        std::optional<RemoteBarPage> page, std::optional<RemoteSettingsSection> section, bool activateApp);
    void showPopoverIfNeeded(bool activateApp);
    // The menu-bar item's click: shows the popover (activating the application) or closes it.
    void togglePopover();
    void applyAppearance(VeltaAppearanceMode mode);
    void updateStatusIcon();
    void schedulePopoverLayoutSync();
    // One signal-log row stamped now.
    void appendLog(SignalChannel channel, std::string code, std::string rawHex, std::string event,
        std::string actionSummary, bool isWarning);

    // --- Monitor events ------------------------------------------------------------------------
    void deviceInfoChanged(const RemoteDeviceInfo& info);
    // A row for what became of the remote's Bluetooth link.
    void remoteLinkChanged(RemoteLinkChange change, const RemoteDeviceInfo& link);
    void redactedPacket(std::int64_t reportID);
    void logStreamError(const std::string& message);

    // --- Parts, for the collaborators, the simulator and tests ---------------------------------
    const AppEnvironment& environment() const { return env_; }
    ConfigStore& configStore() { return configStore_; }
    // Absent until launch.
    RemoteBarViewModel* vm() { return vm_.get(); }
    ActionDispatcher& dispatcher() { return dispatcher_; }
    HidRemoteMonitor& hidMonitor() { return hidMonitor_; }
    BTLEServerLogMonitor& btleLogMonitor() { return btleLogMonitor_; }
    ATVVVoiceMonitor& atvvMonitor() { return atvvMonitor_; }
    VirtualMicAudioBridge& audioBridge() { return audioBridge_; }
    ATVVADPCMDecoder& adpcmDecoder() { return adpcmDecoder_; }
    KeyHoldScheduler& keyHoldScheduler() { return keyHoldScheduler_; }
    WindowHost& windowHost() { return windowHost_; }
    // Absent until launch.
    ButtonRouter* router() { return router_.get(); }
    PermissionCenter* permissions() { return permissionCenter_.get(); }
    ConfigurationActions* configurationActions() { return configurationActions_.get(); }
    LoggingProfileActions* loggingProfile() { return loggingProfile_.get(); }
    VoiceCoordination* voiceCoordination() { return voiceCoordination_.get(); }
    const LaunchOptions& launchOptions() const { return launchOptions_; }
    bool isLaunched() const { return vm_ != nullptr; }
    bool isTerminated() const { return terminated_; }
    // The log channel runs only where there is a unified-log tool to run.
    bool hasLogChannel() const { return env_.logToolPath.has_value(); }

private:
    void applyLaunchOptions(const LaunchOptions& options);

    AppEnvironment env_;
    ConfigStore configStore_;
    std::unique_ptr<RemoteBarViewModel> vm_;
    ActionDispatcher dispatcher_;
    HidRemoteMonitor hidMonitor_;
    BTLEServerLogMonitor btleLogMonitor_;
    ATVVVoiceMonitor atvvMonitor_;
    VirtualMicAudioBridge audioBridge_;
    ATVVADPCMDecoder adpcmDecoder_;
    KeyHoldScheduler keyHoldScheduler_;
    WindowHost windowHost_;
    LaunchOptions launchOptions_;
    // Created at launch, with the view model; destroyed before the parts they use.
    std::unique_ptr<ButtonRouter> router_;
    std::unique_ptr<PermissionCenter> permissionCenter_;
    std::unique_ptr<ConfigurationActions> configurationActions_;
    std::unique_ptr<LoggingProfileActions> loggingProfile_;
    // The microphone side; goes first, before the router and view model it uses.
    std::unique_ptr<VoiceCoordination> voiceCoordination_;
    bool terminated_ = false;
    // Handlers and deferred tasks are guarded by this; it ends first when the delegate goes.
    Lifetime life_;
};

} // namespace tovaro
