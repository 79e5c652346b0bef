#pragma once

#include "core/Lifetime.h"
#include "core/Timer.h"

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace tovaro {

class EventPoster;
class MainQueue;
class Permissions;
class RemoteBarViewModel;
class WindowHost;
class Workspace;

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

    // What the center reads and writes; everything must outlive it.
    struct Parts {
        MainQueue& queue;
        EventPoster& eventPoster;
        Permissions& permissions;
        Workspace& workspace;
        RemoteBarViewModel& vm;
        // Whether the popover or the settings window is on screen.
        const WindowHost& windows;
        // The two managed-preference files of the logging profile; empty: the system's.
        std::vector<std::filesystem::path> bluetoothProfilePaths;
    };

    explicit PermissionCenter(Parts parts);
    ~PermissionCenter();
    PermissionCenter(const PermissionCenter&) = delete;
    PermissionCenter& operator=(const PermissionCenter&) = delete;

    // The delegate's refresh of the audio input state, which the poll runs while a window shows.
    std::function<void()> refreshAudioInputState;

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

    Parts parts_;
    Timer pollTimer_;
    Lifetime life_;
};

} // namespace tovaro
