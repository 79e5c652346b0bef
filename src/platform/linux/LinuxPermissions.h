#pragma once

#include "core/Lifetime.h"
#include "platform/Permissions.h"
#include "platform/linux/SdBusConnection.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tovaro {

class EventPoster;
class PrivilegedShell;

// The permissions on a Linux desktop, which has no privacy prompts of its own:
// - Bluetooth is allowed when BlueZ answers on the system bus, denied when the bus refuses us
//   access to it, restricted when it is not there (no bus, BlueZ not running).
// - Input monitoring is granted when every hidraw and event node of the remote can be read,
//   denied when one cannot, unknown while the remote has no nodes.
// - Posting events is the event poster's own check (the chosen poster works).
// Each request offers, through the administrator shell, the udev rule that gives the user at
// the seat /dev/uinput and the remote's nodes; one offer at a time, and none for a permission
// that is already there. The poster keeps its choice until the application starts again.
//
// Main queue only (the Bluetooth check is a short blocking call on it).
class LinuxPermissions final : public Permissions {
public:
    struct Settings {
        // The remote's HID identity (Bluetooth).
        std::uint16_t remoteVendorID = 0;
        std::uint16_t remoteProductID = 0;
        std::filesystem::path sysfs = "/sys";
        std::filesystem::path dev = "/dev";
        // The system bus; empty: the one the environment names.
        std::string systemBusAddress;
        std::string rulesFile;
        std::string udevadm;
    };

    LinuxPermissions(Settings settings, const EventPoster& poster, PrivilegedShell& shell);

    BluetoothAuthorization bluetoothAuthorization() const override;
    InputMonitoringAccess inputMonitoringAccess() const override;
    void promptForAccessibility() override { offerRule(); }
    void requestPostEventAccess() override { offerRule(); }
    void requestInputMonitoring() override { offerRule(); }

    // The remote's device nodes (hidraw first, then event), found through sysfs.
    std::vector<std::filesystem::path> remoteNodes() const;

    // The outcome of an offered installation: success, or the shell's message.
    std::function<void(bool installed, const std::string& message)> onRuleInstallFinished;

private:
    void offerRule();

    Settings settings_;
    const EventPoster& poster_;
    PrivilegedShell& shell_;
    mutable SdBusConnection systemBus_;
    bool installing_ = false;
    Lifetime life_;
};

} // namespace tovaro
