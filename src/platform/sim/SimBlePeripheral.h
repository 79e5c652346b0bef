#pragma once

#include "platform/BleCentral.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tovaro {

class SimBluetooth;

// A GATT peripheral of the simulated Bluetooth: its services and characteristics, the writes
// centrals made to it, and switches that make its operations fail. Subclasses give it behaviour
// (SimATVVRemote). Main queue only.
class SimBlePeripheral {
public:
    struct Characteristic {
        std::string uuid;
        uint32_t properties = 0; // bleProperty bits
    };
    struct Service {
        std::string uuid;
        std::vector<Characteristic> characteristics;
    };
    struct Write {
        double time = 0;
        std::string serviceUUID;
        std::string characteristicUUID;
        BleBytes value;
        BleWriteType type = BleWriteType::withResponse;
    };

    SimBlePeripheral(std::string identifier, std::optional<std::string> name, std::vector<Service> services);
    virtual ~SimBlePeripheral();
    SimBlePeripheral(const SimBlePeripheral&) = delete;
    SimBlePeripheral& operator=(const SimBlePeripheral&) = delete;

    const std::string& identifier() const { return identifier_; }
    const std::optional<std::string>& name() const { return name_; }
    // The GATT table; tests may change it (e.g. remove a characteristic) before a central
    // discovers it.
    std::vector<Service>& services() { return services_; }
    const std::vector<Service>& services() const { return services_; }

    // Failure switches; each holds until cleared.
    BleError connectError; // connecting fails
    BleError serviceDiscoveryError; // service discovery fails
    BleError characteristicDiscoveryError; // characteristic discovery fails
    std::map<std::string, BleError> notifyError; // enabling notifications on a characteristic fails
    std::set<std::string> notifyRefused; // ... reports "not notifying" without an error

    // Sends a notification to every central that enabled notifications on the characteristic.
    void notify(const std::string& characteristicUUID, const BleBytes& value);
    // A value update that carries an error.
    void notifyFailure(const std::string& characteristicUUID, const std::string& error);
    bool isSubscribed(const std::string& characteristicUUID) const;
    bool isConnected() const;
    bool isAttached() const { return bluetooth_ != nullptr; }

    // Every write a central made, in order.
    const std::vector<Write>& writes() const { return writes_; }
    // Raised after each write a central made (after the peripheral's own handling).
    std::function<void(const Write&)> onWrite;
    void clearWrites() { writes_.clear(); }

    const Service* findService(const std::string& uuid) const;
    const Characteristic* findCharacteristic(const std::string& serviceUUID, const std::string& uuid) const;

protected:
    // A central wrote a value (already recorded in writes()).
    virtual void didReceiveWrite(const Write&) { }
    // The last central connected to it went away, or Bluetooth went off.
    virtual void didLoseAllConnections() { }
    SimBluetooth* bluetooth() const { return bluetooth_; }

private:
    friend class SimBluetooth;
    void receiveWrite(Write write);

    std::string identifier_;
    std::optional<std::string> name_;
    std::vector<Service> services_;
    std::vector<Write> writes_;
    SimBluetooth* bluetooth_ = nullptr; // set while attached
};

} // namespace tovaro
