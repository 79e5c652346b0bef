#pragma once

#include "input/RemoteDeviceInfo.h"
#include "model/AppConfig.h"
#include "model/BatchProfile.h"
#include "model/ButtonBinding.h"
#include "model/DesktopFlavour.h"
#include "model/MappedAction.h"
#include "platform/WallClock.h"
#include "ui/Published.h"
#include "ui/RemoteBarPage.h"
#include "ui/RemoteSettingsSection.h"
#include "ui/SignalLogEntry.h"
#include "ui/SystemPermissionState.h"
#include "ui/VeltaAppearanceMode.h"
#include "voice/ATVVConnectionState.h"
#include "voice/AudioInputDeviceOption.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

class LoginItem;
class UserDefaults;

// The one shared, observable state of the user interface. Views read its published properties
// and call its operations; everything that leaves the user interface goes out through its
// callbacks, which the application fills once at launch (an unset callback is skipped). The rest
// of the application writes status into the published properties.
//
// Main queue only: every reader and writer runs there; nothing here locks.
class RemoteBarViewModel {
public:
    static constexpr std::size_t maxLogRows = 200;
    static constexpr std::size_t summaryLogRows = 30;
    // The design kit's default clearance beside the window's title-bar buttons, in points.
    static constexpr double defaultTrafficLightClearance = 38;

    // The ports must outlive the view model.
    RemoteBarViewModel(AppConfig config, UserDefaults& defaults, LoginItem& loginItem, const WallClock& wallClock);
    RemoteBarViewModel(const RemoteBarViewModel&) = delete;
    RemoteBarViewModel& operator=(const RemoteBarViewModel&) = delete;

    // Whose conventions the action texts follow (set once by the owner, before any view).
    DesktopFlavour desktopFlavour = DesktopFlavour::macOS;

    // --- Published state, in the order views list it -------------------------------------------
    // A desktop run's platform services as the diagnostics report names them: which backend
    // serves each, or why it cannot. Empty in the simulator.
    struct PlatformServiceNote {
        std::string service;
        std::string summary;
        bool needsAttention = false;
        bool operator==(const PlatformServiceNote&) const = default;
    };
    Published<AppConfig> config;
    Published<RemoteDeviceInfo> deviceInfo;
    // Accessibility and event posting both allowed.
    Published<bool> isAccessibilityTrusted{false};
    // The user allowed control of the computer; events posted now take effect (on some systems a
    // grant does only after a relaunch).
    Published<bool> isEventControlGranted{false};
    Published<bool> isEventPostingEffective{false};
    Published<SystemPermissionState> bluetoothPermission{SystemPermissionState::notDetermined};
    Published<SystemPermissionState> inputMonitoringPermission{SystemPermissionState::notDetermined};
    Published<bool> isBluetoothLogProfileInstalled{false};
    Published<bool> iohidOpenDenied{false};
    Published<bool> isLogStreamRunning{false};
    Published<bool> isLogRedacted{false};
    // Written through markProfileVerified, which persists it.
    PublishedBy<bool, RemoteBarViewModel> profileVerified{false};
    Published<std::int64_t> redactedCount{0};
    Published<std::int64_t> decodedLogPacketCount{0};
    Published<std::int64_t> iohidPacketCount{0};
    Published<ATVVConnectionState> atvvState{ATVVConnectionState::idle};
    Published<std::string> atvvCapsSummary;
    // Name of the loopback input device found, if any.
    Published<std::optional<std::string>> blackHoleDeviceName;
    Published<std::string> currentDefaultInputName;
    Published<std::vector<AudioInputDeviceOption>> physicalInputDevices;
    Published<bool> isMicStreaming{false};
    Published<bool> isHandsFreeMicActive{false};
    Published<std::int64_t> audioPacketCount{0};
    Published<float> micLevel{0.0f};
    Published<float> micDCOffset{0.0f};
    // One-line status text.
    Published<std::string> lastSignalText;
    // What is wrong with the configuration file as it was last read or imported, one line each
    // ("micGain: expected a number, found string (the default is used)"); empty when nothing is.
    Published<std::vector<std::string>> configProblems;
    // What a reset, import or whole-remote profile just replaced, while one step of undo can bring
    // it back ("已恢复默认设置"); absent otherwise.
    Published<std::optional<std::string>> configUndo;
    // Code of the button held down.
    Published<std::optional<std::string>> lastActiveCode;
    // Newest first, at most maxLogRows; written through appendLog and clearLogs.
    PublishedBy<std::vector<SignalLogEntry>, RemoteBarViewModel> logs;
    // Written through setLaunchAtLogin and refreshLaunchAtLogin.
    PublishedBy<bool, RemoteBarViewModel> launchAtLogin{false};
    Published<bool> isVendrelDriverInstalled{false};
    Published<bool> isVendrelDriverActive{false};
    Published<bool> isInstallingVirtualMic{false};
    Published<std::vector<PlatformServiceNote>> platformServices;
    // Written through navigate, returnFromSettings and setActiveTab.
    PublishedBy<RemoteBarPage, RemoteBarViewModel> activePage{RemoteBarPage::overview};
    PublishedBy<RemoteBarPage, RemoteBarViewModel> previousPage{RemoteBarPage::overview};
    Published<RemoteSettingsSection> settingsSection{RemoteSettingsSection::audio};
    Published<VeltaAppearanceMode> appearanceMode;
    Published<double> trafficLightClearance{defaultTrafficLightClearance};
    // A dropdown the settings window opens once by itself (start-up argument).
    Published<std::optional<std::string>> debugOpenDropdown;
    // A popover drawer tab that overrides the remembered one until the user picks a tab.
    Published<std::optional<std::string>> debugPopoverDrawer;

    // Calls `onChange` after any published property changed; for views that redraw as a whole.
    void observeAll(SubscriptionSet& into, const std::function<void()>& onChange);

    // --- Callbacks: what views ask of the rest of the application ------------------------------
    std::function<void(const AppConfig&)> onConfigChanged;
    std::function<void()> onOpenSettings;
    std::function<void()> onOpenKeymapGuide;
    std::function<void(RemoteBarPage, std::optional<RemoteSettingsSection>)> onOpenPage;
    std::function<void()> onPopoverLayoutChanged;
    std::function<void(VeltaAppearanceMode)> onAppearanceChanged;
    std::function<void()> onRestartMonitors;
    std::function<void()> onRequestAccessibility;
    std::function<void()> onOpenAccessibilitySettings;
    std::function<void()> onRequestInputMonitoring;
    std::function<void()> onOpenInputMonitoringSettings;
    std::function<void()> onRelaunchApp;
    std::function<void()> onOpenBluetoothSettings;
    std::function<void()> onOpenSystemBluetooth;
    std::function<void()> onOpenProfilesSettings;
    std::function<void()> onRefreshPermissions;
    std::function<void()> onToggleManualMic;
    std::function<void()> onInstallVirtualMicDriver;
    std::function<void()> onUninstallVirtualMicDriver;
    std::function<void()> onInstallMobileConfig;
    std::function<void()> onRevealMobileConfig;
    std::function<void()> onOpenConfigFile;
    std::function<void()> onImportConfig;
    std::function<void()> onExportConfig;
    std::function<void(const BatchProfile&)> onApplyBatchProfile;
    std::function<void(const MappedAction&)> onTestAction;
    std::function<void()> onResetDefaults;
    std::function<void()> onUndoConfigChange;
    std::function<void()> onQuit;

    // --- Navigation ----------------------------------------------------------------------------
    // Entering settings from another page remembers that page; a given section is selected.
    void navigate(RemoteBarPage page, std::optional<RemoteSettingsSection> section = std::nullopt);
    // Back to the page before settings (overview if that was settings too); only on settings.
    void returnFromSettings();
    // Tab indices: mappings 0, overview 1, diagnostics 2, settings 3; any other index selects
    // overview.
    int activeTab() const;
    void setActiveTab(int index);

    // --- Appearance and persisted flags --------------------------------------------------------
    // A different mode is stored, persisted and raised through onAppearanceChanged.
    void setAppearance(VeltaAppearanceMode mode);
    void toggleLightDark(bool currentlyDark);
    // A different value is stored and persisted.
    void markProfileVerified(bool value);

    // --- Signal log ----------------------------------------------------------------------------
    // Newest first; beyond maxLogRows the oldest rows are dropped.
    void appendLog(SignalLogEntry entry);
    // The diagnostics page's clear button.
    void clearLogs();
    // A row stamped with the current wall-clock time, as every creator stamps it.
    SignalLogEntry makeLogEntry(SignalChannel channel, std::string code, std::string rawHex, std::string event,
        std::string actionSummary, bool isWarning) const;

    // --- Configuration editing (the receiver of onConfigChanged saves and applies) -------------
    // Replaces the first binding with the same code, or appends; then raises onConfigChanged.
    void updateBinding(const ButtonBinding& binding);
    // The first binding with that code; a missing one is created, appended and announced.
    ButtonBinding ensureBindingExists(const std::string& code);

    // --- Launch at login -----------------------------------------------------------------------
    // A refused change becomes a warning row; either way the switch then shows the real state.
    void setLaunchAtLogin(bool enabled);
    void refreshLaunchAtLogin();

    // --- Derived values, computed on every read ------------------------------------------------
    bool isBluetoothAuthorized() const;
    bool isBluetoothDenied() const;
    bool isInputMonitoringGranted() const;
    // The logging profile is needed to read this remote's keys.
    bool needsProfileHint() const;
    bool needsInputMonitoringHint() const;
    bool hasPermissionIssue() const;
    int corePermissionsReadyCount() const;
    int componentsReadyCount() const;
    std::string bluetoothProfileBadgeLabel() const;
    std::string normalKeyChannelLabel() const;
    bool isNormalKeyChannelHealthy() const;
    std::string accessibilityStatusLabel() const;

    // The plain-text report the diagnostics page copies; lines joined by "\n", none trailing.
    std::string diagnosticSummaryText() const;

private:
    UserDefaults& defaults_;
    LoginItem& loginItem_;
    const WallClock& wallClock_;
};

} // namespace tovaro
