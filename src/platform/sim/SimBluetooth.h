#pragma once

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "platform/BleCentral.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

class SimBleCentral;
class SimBlePeripheral;

// The simulated machine's Bluetooth: its power state, the peripherals connected to the system
// (attach/detach) and the GATT links of every central it made. Centrals hear of everything
// through callbacks posted on the main queue, in the order the events happened.
//
// Main queue only. Centrals and peripherals may outlive it (they then do nothing).
class SimBluetooth final : public BleCentralFactory {
public:
    explicit SimBluetooth(MainQueue& queue, BleManagerState state = BleManagerState::poweredOn);
    ~SimBluetooth() override;
    SimBluetooth(const SimBluetooth&) = delete;
    SimBluetooth& operator=(const SimBluetooth&) = delete;

    std::unique_ptr<BleCentral> makeCentral(BleCentralDelegate* delegate, const Options& options) override;

    // A state other than poweredOn ends every GATT link (without disconnect callbacks, as the
    // system does); every central then reports the new state.
    void setState(BleManagerState state);
    BleManagerState state() const { return state_; }

    // The peripheral is connected to the system (as the remote is through its input service)
    // and so can be retrieved. Attaching keeps the order in which the system lists peripherals.
    void attach(SimBlePeripheral& peripheral);
    // The peripheral went away: its links end with an error.
    void detach(SimBlePeripheral& peripheral);
    // The links to the peripheral are lost (out of range, supervision timeout); it stays
    // attached, so a central can connect again.
    void dropConnections(SimBlePeripheral& peripheral, const std::string& error = "The connection has timed out.");
    bool isAttached(const SimBlePeripheral& peripheral) const;

    size_t centralsMade() const { return centralsMade_; }
    size_t liveCentrals() const { return centrals_.size(); }
    // Options of the most recently made central.
    std::optional<Options> lastOptions() const { return lastOptions_; }

    MainQueue& queue() { return queue_; }

private:
    friend class SimBleCentral;
    friend class SimBlePeripheral;

    struct Link {
        uint64_t central = 0;
        SimBlePeripheral* peripheral = nullptr;
        BlePeripheralState state = BlePeripheralState::connecting;
        std::vector<std::string> notifying; // characteristic UUIDs
    };

    // Used by SimBleCentral.
    void centralGone(uint64_t serial);
    std::vector<BlePeripheral> retrieve(const std::vector<std::string>& serviceUUIDs) const;
    void connect(uint64_t central, const std::string& peripheralID);
    void cancelConnection(uint64_t central, const std::string& peripheralID);
    BlePeripheralState peripheralState(uint64_t central, const std::string& peripheralID) const;
    void discoverServices(uint64_t central, const std::string& peripheralID, const std::vector<std::string>& uuids);
    void discoverCharacteristics(uint64_t central, const std::string& peripheralID, const std::string& serviceUUID,
        const std::vector<std::string>& uuids);
    void setNotifyValue(uint64_t central, const std::string& peripheralID, const std::string& serviceUUID,
        const std::string& characteristicUUID, bool enabled);
    void writeValue(uint64_t central, const std::string& peripheralID, const std::string& serviceUUID,
        const std::string& characteristicUUID, const BleBytes& value, BleWriteType type);

    // Used by SimBlePeripheral.
    void peripheralGone(SimBlePeripheral& peripheral);
    void notify(SimBlePeripheral& peripheral, const std::string& characteristicUUID, const BleBytes& value,
        const BleError& error);
    bool isSubscribed(const SimBlePeripheral& peripheral, const std::string& characteristicUUID) const;
    bool isConnected(const SimBlePeripheral& peripheral) const;

    SimBlePeripheral* findAttached(const std::string& peripheralID) const;
    Link* findLink(uint64_t central, const std::string& peripheralID);
    const Link* findLink(uint64_t central, const std::string& peripheralID) const;
    void endLinks(SimBlePeripheral& peripheral, const BleError& error, bool notifyCentrals);

    // Posts a central event; it reaches the central's delegate at delivery time, if there is one.
    void postCentralEvent(uint64_t central, std::function<void(SimBleCentral&, BleCentralDelegate&)> event);
    // Posts a peripheral event; delivered while the link is connected and the peripheral has a
    // delegate on that central.
    void postPeripheralEvent(uint64_t central, const std::string& peripheralID,
        std::function<void(SimBleCentral&, BlePeripheralDelegate&)> event);

    MainQueue& queue_;
    BleManagerState state_;
    std::map<uint64_t, SimBleCentral*> centrals_;
    std::vector<SimBlePeripheral*> attached_;
    std::vector<Link> links_;
    uint64_t nextSerial_ = 1;
    size_t centralsMade_ = 0;
    std::optional<Options> lastOptions_;
    // Posted events are guarded by it, so none runs after the simulation is gone.
    Lifetime life_;
};

} // namespace tovaro
