#include "app/PermissionCenter.h"

#include "app/AppTexts.h"
#include "app/URLText.h"
#include "app/WindowHost.h"
#include "core/MainQueue.h"
#include "input/BluetoothLogProfileDetector.h"
#include "platform/EventPoster.h"
#include "platform/Permissions.h"
#include "platform/Workspace.h"
#include "ui/RemoteBarViewModel.h"

#include <string>

namespace tovaro {

namespace panes = appTexts::settingsPane;

namespace {

SystemPermissionState bluetoothState(Permissions::BluetoothAuthorization authorization)
{
    switch (authorization) {
    case Permissions::BluetoothAuthorization::restricted:
        return SystemPermissionState::restricted;
    case Permissions::BluetoothAuthorization::denied:
        return SystemPermissionState::denied;
    case Permissions::BluetoothAuthorization::allowedAlways:
        return SystemPermissionState::granted;
    case Permissions::BluetoothAuthorization::notDetermined:
        break;
    }
    return SystemPermissionState::notDetermined;
}

SystemPermissionState inputMonitoringState(Permissions::InputMonitoringAccess access)
{
    switch (access) {
    case Permissions::InputMonitoringAccess::granted:
        return SystemPermissionState::granted;
    case Permissions::InputMonitoringAccess::denied:
        return SystemPermissionState::denied;
    case Permissions::InputMonitoringAccess::unknown:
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
    if (paths.size() >= 2) return BluetoothLogProfileDetector::isInstalled(paths[0], paths[1]);
    return BluetoothLogProfileDetector::isInstalled();
}

void PermissionCenter::refreshAccessibilityStatus()
{
    RemoteBarViewModel& vm = parts_.vm;

    // Published values tell their observers only about real changes, so an unchanged poll
    // publishes nothing.
    const bool ax = parts_.eventPoster.isAccessibilityTrusted();
    const bool postEvent = parts_.eventPoster.preflightPostEventAccess();
    vm.isAXTrusted.set(ax);
    vm.isPostEventTrusted.set(postEvent);
    vm.isAccessibilityTrusted.set(ax && postEvent);

    vm.bluetoothPermission.set(bluetoothState(parts_.permissions.bluetoothAuthorization()));
    const SystemPermissionState input = inputMonitoringState(parts_.permissions.inputMonitoringAccess());
    vm.inputMonitoringPermission.set(input);
    if (input == SystemPermissionState::granted && vm.iohidOpenDenied.get()) vm.iohidOpenDenied.set(false);

    const bool installed = isLoggingProfileInstalled();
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
    Permissions& permissions = parts_.permissions;
    permissions.promptForAccessibility();
    permissions.requestPostEventAccess();
    openSettingsLocation(panes::accessibility);
    recheckLater();
}

void PermissionCenter::openAccessibilitySettings()
{
    openSettingsLocation(panes::accessibility);
}

void PermissionCenter::requestInputMonitoring()
{
    parts_.permissions.requestInputMonitoring();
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
    if (!isWellFormedURL(url)) return;
    parts_.workspace.openURL(std::string(url));
}

} // namespace tovaro
