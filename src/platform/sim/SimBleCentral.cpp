/*
 * A simulated BLE central that forwards each operation to the SimBluetooth that made it, tagged
 * with its serial so the simulation can tell centrals apart and route events back. When bluetooth_
 * is null, every forward is skipped and queries return an empty list or disconnected. Peripheral
 * delegates are kept here per peripheral ID, and SimBluetooth reads them through
 * peripheralDelegate when it delivers a peripheral event. Destroying the central reports it gone,
 * so the simulation drops it and its links.
 */
#include "platform/sim/SimBleCentral.h"

#include "platform/sim/SimBluetooth.h"

namespace tovaro {

SimBleCentral::SimBleCentral(SimBluetooth& bluetooth, uint64_t serial, BleCentralDelegate* delegate)
    : bluetooth_(&bluetooth)
    , serial_(serial)
    , delegate_(delegate)
{
}

SimBleCentral::~SimBleCentral()
{
    // centralGone erases this serial from the simulation's registry, so events already posted for
    // it find nothing, and it ends its links. This is skipped when ~SimBluetooth has already
    // nulled bluetooth_.
    if (bluetooth_) bluetooth_->centralGone(serial_);
}

std::vector<BlePeripheral> SimBleCentral::retrieveConnectedPeripherals(const std::vector<std::string>& serviceUUIDs)
{
    // The check uses this central's own state_, which stays unknown until the posted state update
    // runs. A call made right after makeCentral therefore returns nothing even when the simulation
    // is powered on.
    if (!bluetooth_ || state_ != BleManagerState::poweredOn) return {};
    return bluetooth_->retrieve(serviceUUIDs);
}

void SimBleCentral::connect(const std::string& peripheralID)
{
    if (bluetooth_) bluetooth_->connect(serial_, peripheralID);
}

void SimBleCentral::cancelConnection(const std::string& peripheralID)
{
    if (bluetooth_) bluetooth_->cancelConnection(serial_, peripheralID);
}

BlePeripheralState SimBleCentral::peripheralState(const std::string& peripheralID) const
{
    // Without a simulation, every peripheral reads as disconnected.
    return bluetooth_ ? bluetooth_->peripheralState(serial_, peripheralID) : BlePeripheralState::disconnected;
}

void SimBleCentral::setPeripheralDelegate(const std::string& peripheralID, BlePeripheralDelegate* delegate)
{
    if (delegate) {
        // A null delegate erases the entry, so peripheralDelegate returns null and
        // postPeripheralEvent drops every event for that peripheral.
        peripheralDelegates_[peripheralID] = delegate;
    } else {
        peripheralDelegates_.erase(peripheralID);
    }
}

BlePeripheralDelegate* SimBleCentral::peripheralDelegate(const std::string& peripheralID) const
{
    auto found = peripheralDelegates_.find(peripheralID);
    return found == peripheralDelegates_.end() ? nullptr : found->second;
}

void SimBleCentral::discoverServices(const std::string& peripheralID, const std::vector<std::string>& serviceUUIDs)
{
    if (bluetooth_) bluetooth_->discoverServices(serial_, peripheralID, serviceUUIDs);
}

void SimBleCentral::discoverCharacteristics(const std::string& peripheralID, const std::string& serviceUUID,
    const std::vector<std::string>& characteristicUUIDs)
{
    if (bluetooth_) bluetooth_->discoverCharacteristics(serial_, peripheralID, serviceUUID, characteristicUUIDs);
}

void SimBleCentral::setNotifyValue(const std::string& peripheralID, const std::string& serviceUUID,
    const std::string& characteristicUUID, bool enabled)
{
    if (bluetooth_) bluetooth_->setNotifyValue(serial_, peripheralID, serviceUUID, characteristicUUID, enabled);
}

void SimBleCentral::writeValue(const std::string& peripheralID, const std::string& serviceUUID,
    const std::string& characteristicUUID, const BleBytes& value, BleWriteType type)
{
    if (bluetooth_) bluetooth_->writeValue(serial_, peripheralID, serviceUUID, characteristicUUID, value, type);
}

} // namespace tovaro
