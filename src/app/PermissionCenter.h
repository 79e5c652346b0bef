#pragma once

#include "core/Timer.h"

#include <memory>
#include <string_view>

namespace tovaro {

class AppDelegate;

// The permissions side of the delegate: polls accessibility, event posting, Bluetooth, input
// monitoring and the logging profile into the view model (writing only what changed, so an
// unchanged poll publishes nothing), runs the 1.5 s poll, asks the system for permissions and
// opens the matching system-settings locations.
//
// Main queue only. Deferred work holds the center weakly.
class PermissionCenter {
public:
    static constexpr double pollInterval = 1.5;
    // A permission request is followed by a fresh poll this much later.
    static constexpr double recheckDelay = 1.0;

    explicit PermissionCenter(AppDelegate& app);
    ~PermissionCenter();
    PermissionCenter(const PermissionCenter&) = delete;
    PermissionCenter& operator=(const PermissionCenter&) = delete;

    void refreshAccessibilityStatus();
    // The repeating poll (axPollTimer): each tick refreshes the permissions and, while the
    // popover or the settings window is on screen, the audio input state.
    void startPolling();
    void stopPolling();
    bool isPolling() const { return pollTimer_.isPending(); }

    void requestAccessibility();
    void openAccessibilitySettings();
    void requestInputMonitoring();
    void openInputMonitoringSettings();
    void openBluetoothSettings();
    void openSystemBluetooth();
    void openProfilesSettings();
    // Hands a settings location to the workspace; a text that is not a URL opens nothing.
    void openSettingsLocation(std::string_view url);

private:
    bool isLoggingProfileInstalled() const;
    void recheckLater();

    AppDelegate& app_;
    Timer pollTimer_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

} // namespace tovaro
