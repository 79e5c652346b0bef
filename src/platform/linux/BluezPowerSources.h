#pragma once

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "platform/PowerSources.h"
#include "platform/linux/BluezMirror.h"

#include <functional>
#include <memory>
#include <string>

namespace tovaro {

// The batteries of connected Bluetooth devices as BlueZ reports them (org.bluez.Battery1 of the
// device object), as power sources: "Name" (the device's name, else its alias), "Current
// Capacity" (the percentage) and "Max Capacity" 100. Devices that are not connected are left
// out, so a level the remote gave before it went away is not shown as current. The accessories
// are BlueZ's device objects: the alias as the name, Connected, the device id of "Modalias", the
// UUIDs and the battery's percentage while connected.
//
// Main queue only. The snapshot is what BlueZ said so far (empty until its object list came);
// `onSourcesChanged` tells when a level, a connection, a name or the object list changed, so the reader
// need not wait for its next poll.
class BluezPowerSources final : public PowerSources {
public:
    BluezPowerSources(MainQueue& main, const std::string& busAddress = BluezBus::systemBusAddress());
    ~BluezPowerSources() override;

    std::vector<std::optional<PropertyDictionary>> snapshot() override;
    std::vector<BluetoothAccessory> bluetoothAccessories() override;

    std::function<void()> onSourcesChanged;

    // The connection that watches BlueZ for the batteries; others may read what it knows.
    const BluezMirror& bluez() const { return *mirror_; }

    // The sources a BlueZ object list amounts to.
    static std::vector<std::optional<PropertyDictionary>> sourcesOf(const BluezObjectTree& tree);
    // The accessories a BlueZ object list amounts to.
    static std::vector<BluetoothAccessory> accessoriesOf(const BluezObjectTree& tree);

private:
    void changed(const BluezEvent* event);

    Lifetime life_;
    std::unique_ptr<BluezMirror> mirror_;
};

} // namespace tovaro
