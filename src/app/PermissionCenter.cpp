/*
 * Reads the system's permission, event-posting and logging-profile state into the view model, and
 * opens the settings panes where the user grants them. refreshAccessibilityStatus is the one
 * reader; startPolling runs it on a repeating timer together with an optional audio-input refresh.
 * Each request method asks the system, opens the matching pane, then schedules one more read after
 * recheckDelay.
 */
#include "app/PermissionCenter.h"

#include "app/AppTexts.h"
#include "app/URLText.h"
#include "app/WindowHost.h"
#include "core/MainQueue.h"
#include "macos/input/BluetoothLogProfileDetector.h"
#include "platform/EventPoster.h"
#include "platform/Permissions.h"
#include "platform/Workspace.h"
#include "ui/RemoteBarViewModel.h"

#include <string>

namespace tovaro {

namespace panes = appTexts::settingsPane;

namespace {

SystemPermissionState bluetoothPermission(Permissions::BluetoothState state)
{
    // Unknown and notAsked both fall through to notDetermined.
    switch (state) {
    case Permissions::BluetoothState::available:
        return SystemPermissionState::granted;
    case Permissions::BluetoothState::unauthorized:
        return SystemPermissionState::denied;
    case Permissions::BluetoothState::restricted:
        return SystemPermissionState::restricted;
    case Permissions::BluetoothState::poweredOff:
        return SystemPermissionState::off;
    case Permissions::BluetoothState::unavailable:
        return SystemPermissionState::unavailable;
    case Permissions::BluetoothState::unknown:
    case Permissions::BluetoothState::notAsked:
        break;
    }
    return SystemPermissionState::notDetermined;
}

SystemPermissionState remotePermission(Permissions::RemoteAccess access)
{
    switch (access) {
    case Permissions::RemoteAccess::granted:
        return SystemPermissionState::granted;
    case Permissions::RemoteAccess::denied:
        return SystemPermissionState::denied;
    // Unknown falls through to notDetermined.
    case Permissions::RemoteAccess::unknown:
        break;
    }
    return SystemPermissionState::notDetermined;
}

} // namespace

PermissionCenter::PermissionCenter(Parts parts)
    : parts_(std::move(parts))
{
}

PermissionCenter::~PermissionCenter()
{
    pollTimer_.cancel();
}

bool PermissionCenter::isLoggingProfileInstalled() const
{
    const auto& paths = parts_.bluetoothProfilePaths;
    // Given at least two paths, only the first two go to the detector. Otherwise the detector uses
    // its own locations.
    if (paths.size() >= 2) return BluetoothLogProfileDetector::isInstalled(paths[0], paths[1]);
    return BluetoothLogProfileDetector::isInstalled();
}

void PermissionCenter::refreshAccessibilityStatus()
{
    RemoteBarViewModel& vm = parts_.vm;

    // Published values tell their observers only about real changes, so an unchanged poll
    // publishes nothing.
    const EventAccess access = parts_.eventPoster.access();
    vm.isEventControlGranted.set(access.granted);
    vm.isEventPostingEffective.set(access.effective);
    vm.isAccessibilityTrusted.set(access.allowed());

    vm.bluetoothPermission.set(bluetoothPermission(parts_.permissions.bluetoothState()));
    const SystemPermissionState input = remotePermission(parts_.permissions.remoteAccess());
    vm.inputMonitoringPermission.set(input);
    // A granted input-monitoring state clears an earlier open-denied flag. This method never sets
    // that flag.
    if (input == SystemPermissionState::granted && vm.iohidOpenDenied.get()) vm.iohidOpenDenied.set(false);

    const bool installed = isLoggingProfileInstalled();
    // Acts only on a change: a removal with no decoded log packets withdraws the verification, and
    // an install clears the redacted flag.
    if (installed != vm.isBluetoothLogProfileInstalled.get()) {
        vm.isBluetoothLogProfileInstalled.set(installed);
        if (!installed && vm.decodedLogPacketCount.get() == 0) vm.markProfileVerified(false);
        if (installed) vm.isLogRedacted.set(false);
    }
}

void PermissionCenter::startPolling()
{
    pollTimer_.cancel();
    pollTimer_ = parts_.queue.every(pollInterval, pollInterval, life_.guard([this] {
        refreshAccessibilityStatus();
        const WindowHost& windows = parts_.windows;
        // The audio input is refreshed only while the popover or the settings window is visible
        // and the hook is set.
        if ((windows.isPopoverShown() || windows.isSettingsWindowVisible()) && refreshAudioInputState)
            refreshAudioInputState();
    }));
}

void PermissionCenter::stopPolling()
{
    pollTimer_.cancel();
}

void PermissionCenter::recheckLater()
{
    // One more poll changes nothing if the state is already known; it is never withdrawn.
    parts_.queue.after(recheckDelay, life_.guard([this] { refreshAccessibilityStatus(); })).detach();
}

void PermissionCenter::requestAccessibility()
{
    parts_.permissions.requestEventPosting();
    openSettingsLocation(panes::accessibility);
    recheckLater();
}

void PermissionCenter::openAccessibilitySettings()
{
    openSettingsLocation(panes::accessibility);
}

void PermissionCenter::requestInputMonitoring()
{
    parts_.permissions.requestRemoteAccess();
    openSettingsLocation(panes::inputMonitoring);
    recheckLater();
}

void PermissionCenter::openInputMonitoringSettings()
{
    openSettingsLocation(panes::inputMonitoring);
}

void PermissionCenter::openBluetoothSettings()
{
    openSettingsLocation(panes::bluetoothPrivacy);
}

void PermissionCenter::openSystemBluetooth()
{
    openSettingsLocation(panes::systemBluetooth);
}

void PermissionCenter::openProfilesSettings()
{
    openSettingsLocation(panes::profiles);
}

void PermissionCenter::openSettingsLocation(std::string_view url)
{
    // An address that fails the well-formed check opens nothing and reports nothing.
    if (!isWellFormedURL(url)) return;
    parts_.workspace.openURL(std::string(url));
}

} // namespace tovaro
