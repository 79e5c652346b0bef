#pragma once

#include "core/MainQueue.h"
#include "platform/PowerStatusTool.h"
#include "platform/linux/BluezBleCentral.h"
#include "platform/linux/BluezPowerSources.h"
#include "platform/linux/BluezRemotePermissions.h"
#include "platform/linux/HidrawHidSystem.h"

#include <memory>
#include <string>

namespace tovaro {

// There is no accessory power tool on Linux: every query answers "no output" at once, so the
// HID monitor relies on the power sources (BlueZ's battery levels) alone.
class UnavailablePowerStatusTool final : public PowerStatusTool {
public:
    void queryAccessoryPower(Completion completion) override { completion(std::nullopt); }
};

// The ports of a real remote on a Linux desktop, as `--remote bluez` puts them in place of the
// simulated remote: the buttons over hidraw (udev, grabbing the remote's key nodes while it is
// open), the voice service and the battery over BlueZ on the system bus, and the Bluetooth state
// and the access to the remote's nodes as its side of the permissions.
struct LinuxRemotePorts {
    std::unique_ptr<HidrawHidSystem> hidSystem;
    std::unique_ptr<BluezBluetooth> bluetooth;
    std::unique_ptr<BluezPowerSources> powerSources;
    std::unique_ptr<UnavailablePowerStatusTool> powerStatusTool;
    // Reads the power sources' view of BlueZ: declared after them.
    std::unique_ptr<BluezRemotePermissions> permissions;
};

struct LinuxRemoteOptions {
    // The bus that carries BlueZ: the system bus unless a test or a demo names another.
    std::string busAddress = BluezBus::systemBusAddress();
    // The remote's device nodes (its identity; the real sysfs and /dev unless a test says).
    RemoteDeviceNodes nodes;
};

LinuxRemotePorts makeLinuxRemote(MainQueue& main, const LinuxRemoteOptions& options = {});

} // namespace tovaro
