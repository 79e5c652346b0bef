#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

// The Bluetooth LE central role, as the voice monitor needs it: no scanning, only peripherals
// the system is already connected to, GATT discovery, notifications and writes. Peripherals are
// named by an identifier string, services and characteristics by UUID strings (compare them
// with bleUUIDEquals), values are byte vectors.
//
// Main queue only: every call is made on the main queue, and every delegate callback is
// delivered later on the main queue, never from inside the call that caused it.

enum class BleManagerState { unknown, resetting, unsupported, unauthorized, poweredOff, poweredOn };

enum class BlePeripheralState { disconnected, connecting, connected, disconnecting };

enum class BleWriteType { withResponse, withoutResponse };

// Characteristic property bits.
namespace bleProperty {
inline constexpr uint32_t read = 0x02;
inline constexpr uint32_t writeWithoutResponse = 0x04;
inline constexpr uint32_t write = 0x08;
inline constexpr uint32_t notify = 0x10;
inline constexpr uint32_t indicate = 0x20;
} // namespace bleProperty

struct BlePeripheral {
    std::string identifier;
    std::optional<std::string> name; // absent when the peripheral has not told it
    bool operator==(const BlePeripheral&) const = default;
};

struct BleCharacteristic {
    std::string uuid;
    uint32_t properties = 0; // bleProperty bits
    bool operator==(const BleCharacteristic&) const = default;
};

using BleBytes = std::vector<uint8_t>;
// A failed operation carries a short description; absent means success.
using BleError = std::optional<std::string>;

// UUID strings compare without regard to letter case.
bool bleUUIDEquals(std::string_view a, std::string_view b);

class BleCentral;

// Events of the central manager. `central` is the central that raises them, so a delegate that
// replaced its central can tell stale events apart.
class BleCentralDelegate {
public:
    virtual ~BleCentralDelegate() = default;
    // The manager's state() changed (also once, shortly after the central was made).
    virtual void centralDidUpdateState(BleCentral& central) = 0;
    virtual void centralDidConnect(BleCentral& central, const std::string& peripheralID) = 0;
    virtual void centralDidFailToConnect(BleCentral& central, const std::string& peripheralID, const BleError& error)
        = 0;
    // After cancelConnection (no error) or when the link was lost (with an error). Not raised
    // when Bluetooth leaves poweredOn: then every connection simply ends.
    virtual void centralDidDisconnect(BleCentral& central, const std::string& peripheralID, const BleError& error) = 0;
};

// Events of one connected peripheral; delivered only while the peripheral has this delegate.
class BlePeripheralDelegate {
public:
    virtual ~BlePeripheralDelegate() = default;
    virtual void peripheralDidDiscoverServices(BleCentral& central, const std::string& peripheralID,
        const std::vector<std::string>& serviceUUIDs, const BleError& error)
        = 0;
    virtual void peripheralDidDiscoverCharacteristics(BleCentral& central, const std::string& peripheralID,
        const std::string& serviceUUID, const std::vector<BleCharacteristic>& characteristics, const BleError& error)
        = 0;
    virtual void peripheralDidUpdateNotificationState(BleCentral& central, const std::string& peripheralID,
        const std::string& characteristicUUID, bool isNotifying, const BleError& error)
        = 0;
    virtual void peripheralDidUpdateValue(BleCentral& central, const std::string& peripheralID,
        const std::string& characteristicUUID, const BleBytes& value, const BleError& error)
        = 0;
};

// One central manager. Destroying it ends its connections without further callbacks.
class BleCentral {
public:
    virtual ~BleCentral() = default;

    virtual BleManagerState state() const = 0;
    // nullptr stops all central callbacks (also those already on their way).
    virtual void setDelegate(BleCentralDelegate* delegate) = 0;

    // Peripherals connected to the system that expose any of the services, in the system's
    // order. Empty unless poweredOn.
    virtual std::vector<BlePeripheral> retrieveConnectedPeripherals(const std::vector<std::string>& serviceUUIDs) = 0;
    virtual void connect(const std::string& peripheralID) = 0;
    virtual void cancelConnection(const std::string& peripheralID) = 0;
    virtual BlePeripheralState peripheralState(const std::string& peripheralID) const = 0;
    // nullptr stops the peripheral's callbacks (also those already on their way).
    virtual void setPeripheralDelegate(const std::string& peripheralID, BlePeripheralDelegate* delegate) = 0;

    virtual void discoverServices(const std::string& peripheralID, const std::vector<std::string>& serviceUUIDs) = 0;
    virtual void discoverCharacteristics(const std::string& peripheralID, const std::string& serviceUUID,
        const std::vector<std::string>& characteristicUUIDs)
        = 0;
    virtual void setNotifyValue(const std::string& peripheralID, const std::string& serviceUUID,
        const std::string& characteristicUUID, bool enabled)
        = 0;
    // No completion is reported; a write without a connection is lost.
    virtual void writeValue(const std::string& peripheralID, const std::string& serviceUUID,
        const std::string& characteristicUUID, const BleBytes& value, BleWriteType type)
        = 0;
};

// Makes centrals: the system's Bluetooth stack.
class BleCentralFactory {
public:
    struct Options {
        // Whether the system may alert the user that Bluetooth is off.
        bool showPowerAlert = true;
    };
    virtual ~BleCentralFactory() = default;
    virtual std::unique_ptr<BleCentral> makeCentral(BleCentralDelegate* delegate, const Options& options) = 0;
};

} // namespace tovaro
