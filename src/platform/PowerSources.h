#pragma once

#include "platform/PropertyValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

// Keys of a power-source description.
inline constexpr const char* kPowerSourceNameKey = "Name";
inline constexpr const char* kPowerSourceCurrentCapacityKey = "Current Capacity";
inline constexpr const char* kPowerSourceMaxCapacityKey = "Max Capacity";

// A Bluetooth accessory the machine knows (paired or seen), as its Bluetooth stack tells it. The
// battery of an accessory comes over the same link as its connection and its name, so whoever
// reads one reads them together: a remote without an HID node of its own is shown from this.
struct BluetoothAccessory {
    // Names the accessory while the system knows it.
    std::string identifier;
    // The name the user sees: the one the user gave it, else its own; empty when it told none.
    std::string name;
    std::string address;
    bool connected = false;
    // The identity it announces (its device id); 0 when it announces none.
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    int64_t versionNumber = 0;
    // The services it offers (UUID strings, as the system writes them).
    std::vector<std::string> serviceUUIDs;
    // The battery level it reports while connected, as reported (not checked against 0–100).
    std::optional<int64_t> batteryLevel;

    bool operator==(const BluetoothAccessory&) const = default;
};

// The machine's power sources (batteries of the computer and of Bluetooth accessories), and the
// Bluetooth accessories themselves.
class PowerSources {
public:
    virtual ~PowerSources() = default;
    // One snapshot of the sources in the system's list order; an entry is absent when the
    // system gives no description for that source. Main queue only.
    virtual std::vector<std::optional<PropertyDictionary>> snapshot() = 0;
    // The Bluetooth accessories the system knows now, in its order; empty where the platform
    // tells nothing of them. Main queue only.
    virtual std::vector<BluetoothAccessory> bluetoothAccessories() = 0;
};

} // namespace tovaro
