/*
 * Declares the simulated central. It holds a back pointer to the simulation, the serial the
 * simulation knows it by, its central delegate, the state last delivered to it, and a delegate per
 * peripheral ID. SimBluetooth, as a friend, writes state_, reads delegate_ when posting events,
 * and nulls bluetooth_ when the simulation is destroyed first. Operations go through to the
 * simulation; state() and the delegate lookups answer locally.
 */
#pragma once

#include "platform/BleCentral.h"

#include <map>

namespace tovaro {

class SimBluetooth;

// A central of the simulated Bluetooth (made by SimBluetooth::makeCentral). Its state() is the
// state it last reported to its delegate: `unknown` until the first update is delivered.
class SimBleCentral final : public BleCentral {
public:
    SimBleCentral(SimBluetooth& bluetooth, uint64_t serial, BleCentralDelegate* delegate);
    ~SimBleCentral() override;

    BleManagerState state() const override { return state_; }
    void setDelegate(BleCentralDelegate* delegate) override { delegate_ = delegate; }
    std::vector<BlePeripheral> retrieveConnectedPeripherals(const std::vector<std::string>& serviceUUIDs) override;
    void connect(const std::string& peripheralID) override;
    void cancelConnection(const std::string& peripheralID) override;
    BlePeripheralState peripheralState(const std::string& peripheralID) const override;
    void setPeripheralDelegate(const std::string& peripheralID, BlePeripheralDelegate* delegate) override;
    void discoverServices(const std::string& peripheralID, const std::vector<std::string>& serviceUUIDs) override;
    void discoverCharacteristics(const std::string& peripheralID, const std::string& serviceUUID,
        const std::vector<std::string>& characteristicUUIDs) override;
    void setNotifyValue(const std::string& peripheralID, const std::string& serviceUUID,
        const std::string& characteristicUUID, bool enabled) override;
    void writeValue(const std::string& peripheralID, const std::string& serviceUUID,
        const std::string& characteristicUUID, const BleBytes& value, BleWriteType type) override;

    // The key the simulation uses for this central in its registry and in each link.
    uint64_t serial() const { return serial_; }
    BleCentralDelegate* delegate() const { return delegate_; }
    BlePeripheralDelegate* peripheralDelegate(const std::string& peripheralID) const;

private:
    // SimBluetooth sets state_ from posted events and clears bluetooth_ in its destructor.
    friend class SimBluetooth;

    SimBluetooth* bluetooth_; // null once the simulation is gone
    uint64_t serial_;
    BleCentralDelegate* delegate_;
    // Changed only by events the simulation posts, so it lags behind SimBluetooth::setState until
    // the queue runs them.
    BleManagerState state_ = BleManagerState::unknown;
    // Keyed by the exact peripheral ID string; a null delegate is never stored.
    std::map<std::string, BlePeripheralDelegate*> peripheralDelegates_;
};

} // namespace tovaro
