#include "app/PermissionCenter.h"

#include "app/AppDelegate.h"
#include "app/AppTexts.h"
#include "app/URLText.h"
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

PermissionCenter::PermissionCenter(AppDelegate& app)
    : app_(app)
{
}

PermissionCenter::~PermissionCenter()
{
    pollTimer_.cancel();
}

bool PermissionCenter::isLoggingProfileInstalled() const
{
    const auto& paths = app_.environment().bluetoothProfilePaths;
    if (paths.size() >= 2) return BluetoothLogProfileDetector::isInstalled(paths[0], paths[1]);
    return BluetoothLogProfileDetector::isInstalled();
}

void PermissionCenter::refreshAccessibilityStatus()
{
    RemoteBarViewModel* vm = app_.vm();
    if (!vm) return;
    const AppEnvironment& env = app_.environment();

    // Published values tell their observers only about real changes, so an unchanged poll
    // publishes nothing.
    const bool ax = env.eventPoster.isAccessibilityTrusted();
    const bool postEvent = env.eventPoster.preflightPostEventAccess();
    vm->isAXTrusted.set(ax);
    vm->isPostEventTrusted.set(postEvent);
    vm->isAccessibilityTrusted.set(ax && postEvent);

    vm->bluetoothPermission.set(bluetoothState(env.permissions.bluetoothAuthorization()));
    const SystemPermissionState input = inputMonitoringState(env.permissions.inputMonitoringAccess());
    vm->inputMonitoringPermission.set(input);
    if (input == SystemPermissionState::granted && vm->iohidOpenDenied.get()) vm->iohidOpenDenied.set(false);

    const bool installed = isLoggingProfileInstalled();
    if (installed != vm->isBluetoothLogProfileInstalled.get()) {
        vm->isBluetoothLogProfileInstalled.set(installed);
        if (!installed && vm->decodedLogPacketCount.get() == 0) vm->markProfileVerified(false);
        if (installed) vm->isLogRedacted.set(false);
    }
}

void PermissionCenter::startPolling()
{
    pollTimer_.cancel();
    std::weak_ptr<char> alive = life_;
    pollTimer_ = app_.environment().mainQueue.every(pollInterval, pollInterval, [this, alive] {
        if (alive.expired()) return;
        refreshAccessibilityStatus();
        const WindowHost& windows = app_.windowHost();
        if (windows.isPopoverShown() || windows.isSettingsWindowVisible()) app_.refreshAudioInputState();
    });
}

void PermissionCenter::stopPolling()
{
    pollTimer_.cancel();
}

void PermissionCenter::recheckLater()
{
    std::weak_ptr<char> alive = life_;
    app_.environment().mainQueue.after(recheckDelay, [this, alive] {
        if (!alive.expired()) refreshAccessibilityStatus();
    });
}

void PermissionCenter::requestAccessibility()
{
    Permissions& permissions = app_.environment().permissions;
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
    app_.environment().permissions.requestInputMonitoring();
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
    app_.environment().workspace.openURL(std::string(url));
}

} // namespace tovaro
