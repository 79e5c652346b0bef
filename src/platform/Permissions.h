#pragma once

namespace tovaro {

// The privacy permissions the application asks for besides event posting (which the
// EventPoster checks itself): Bluetooth, input monitoring and the accessibility prompt.
// Main queue only.
class Permissions {
public:
    // CBManager.authorization.
    enum class BluetoothAuthorization { notDetermined, restricted, denied, allowedAlways };
    // IOHIDCheckAccess for the listen-event request type.
    enum class InputMonitoringAccess { granted, denied, unknown };

    virtual ~Permissions() = default;

    virtual BluetoothAuthorization bluetoothAuthorization() const = 0;
    virtual InputMonitoringAccess inputMonitoringAccess() const = 0;

    // AXIsProcessTrustedWithOptions with the prompt option set: the system may show its dialog.
    virtual void promptForAccessibility() = 0;
    // CGRequestPostEventAccess.
    virtual void requestPostEventAccess() = 0;
    // IOHIDRequestAccess for the listen-event request type.
    virtual void requestInputMonitoring() = 0;
};

} // namespace tovaro
