/*
 * Implements the peripheral side of the simulation: looking up services and characteristics by
 * UUID, sending notifications through the attached SimBluetooth, and recording the writes centrals
 * make. Every call that needs the simulation does nothing or answers false while the peripheral is
 * detached (bluetooth_ null).
 */
#include "platform/sim/SimBlePeripheral.h"

#include "platform/sim/SimBluetooth.h"

namespace tovaro {

SimBlePeripheral::SimBlePeripheral(
    std::string identifier, std::optional<std::string> name, std::vector<Service> services)
    : identifier_(std::move(identifier))
    , name_(std::move(name))
    , services_(std::move(services))
{
}

SimBlePeripheral::~SimBlePeripheral()
{
    // Ends this peripheral's links (centrals get a disconnect event) and removes it from the
    // attached list, so the simulation holds no pointer to it afterwards.
    if (bluetooth_) bluetooth_->peripheralGone(*this);
}

void SimBlePeripheral::notify(const std::string& characteristicUUID, const BleBytes& value)
{
    if (bluetooth_) bluetooth_->notify(*this, characteristicUUID, value, std::nullopt);
}

void SimBlePeripheral::notifyFailure(const std::string& characteristicUUID, const std::string& error)
{
    // The failure carries an empty value together with the error text.
    if (bluetooth_) bluetooth_->notify(*this, characteristicUUID, {}, error);
}

bool SimBlePeripheral::isSubscribed(const std::string& characteristicUUID) const
{
    return bluetooth_ && bluetooth_->isSubscribed(*this, characteristicUUID);
}

bool SimBlePeripheral::isConnected() const
{
    return bluetooth_ && bluetooth_->isConnected(*this);
}

const SimBlePeripheral::Service* SimBlePeripheral::findService(const std::string& uuid) const
{
    for (const auto& service : services_) {
        // UUIDs are compared with bleUUIDEquals, as the simulation does for its filters, and the
        // first match wins.
        if (bleUUIDEquals(service.uuid, uuid)) return &service;
    }
    return nullptr;
}

const SimBlePeripheral::Characteristic* SimBlePeripheral::findCharacteristic(
    const std::string& serviceUUID, const std::string& uuid) const
{
    const Service* service = findService(serviceUUID);
    if (!service) return nullptr;
    for (const auto& characteristic : service->characteristics) {
        if (bleUUIDEquals(characteristic.uuid, uuid)) return &characteristic;
    }
    return nullptr;
}

void SimBlePeripheral::receiveWrite(Write write)
{
    // Recorded first, so both the virtual handler and onWrite already find this write in writes();
    // the subclass handler runs before onWrite.
    writes_.push_back(write);
    didReceiveWrite(write); // a copy: the handler may look at writes() while it grows
    if (onWrite) onWrite(write);
}

} // namespace tovaro
