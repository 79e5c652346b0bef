/*
 * Simulates a Bluetooth stack on a MainQueue. It keeps a registry of centrals by serial, a list of
 * attached peripherals, and links, each pairing a central serial with a peripheral, a state and
 * the characteristic UUIDs it notifies. Calls from centrals change links at once and report
 * results by posting events; each event looks the central up again by serial when it runs, and
 * peripheral events also need the link still connected, so events for a vanished central or link
 * are dropped. Connecting takes two steps: a link starts connecting and a posted task promotes it.
 * A peripheral hears didLoseAllConnections when its links end.
 */
#include "platform/sim/SimBluetooth.h"

#include "platform/sim/SimBleCentral.h"
#include "platform/sim/SimBlePeripheral.h"

#include <algorithm>

namespace tovaro {

namespace {

// Any entry matching under bleUUIDEquals; an empty list matches nothing, so the callers that treat
// an empty filter as "all" test for that themselves.
bool listed(const std::vector<std::string>& uuids, const std::string& uuid)
{
    return std::any_of(uuids.begin(), uuids.end(), [&](const std::string& u) { return bleUUIDEquals(u, uuid); });
}

} // namespace

SimBluetooth::SimBluetooth(MainQueue& queue, BleManagerState state)
    : queue_(queue)
    , state_(state)
{
}

SimBluetooth::~SimBluetooth()
{
    // Clearing the back pointers makes centrals and peripherals that outlive the simulation skip
    // their calls into it.
    for (auto& [serial, central] : centrals_) central->bluetooth_ = nullptr;
    for (SimBlePeripheral* peripheral : attached_) peripheral->bluetooth_ = nullptr;
}

std::unique_ptr<BleCentral> SimBluetooth::makeCentral(BleCentralDelegate* delegate, const Options& options)
{
    // Each central takes a fresh serial; events and links refer to the central by this number,
    // never by pointer.
    const uint64_t serial = nextSerial_++;
    auto central = std::make_unique<SimBleCentral>(*this, serial, delegate);
    centrals_[serial] = central.get();
    ++centralsMade_;
    // Only the options of the most recent central are kept.
    lastOptions_ = options;
    // A new manager reports its state shortly after it was made.
    const BleManagerState state = state_;
    postCentralEvent(serial, [state](SimBleCentral& c, BleCentralDelegate& d) {
        c.state_ = state;
        d.centralDidUpdateState(c);
    });
    return central;
}

void SimBluetooth::setState(BleManagerState state)
{
    // An unchanged state posts nothing.
    if (state == state_) return;
    state_ = state;
    // Leaving poweredOn drops every link without disconnect events; centrals learn only the new
    // state. Each linked peripheral is told once, even if several centrals were linked to it.
    if (state != BleManagerState::poweredOn) {
        std::vector<SimBlePeripheral*> linked;
        for (const Link& link : links_) {
            if (std::find(linked.begin(), linked.end(), link.peripheral) == linked.end())
                linked.push_back(link.peripheral);
        }
        links_.clear();
        for (SimBlePeripheral* peripheral : linked) peripheral->didLoseAllConnections();
    }
    // Every central gets an update, looked up again by serial when the event runs; state_ changes
    // even without a delegate.
    for (auto& [serial, central] : centrals_) {
        // The central's state moves even when it has no delegate to tell.
        const auto id = serial;
        queue_.post(life_.guard([this, id, state] {
            auto found = centrals_.find(id);
            if (found == centrals_.end()) return;
            SimBleCentral& central = *found->second;
            central.state_ = state;
            if (central.delegate_) central.delegate_->centralDidUpdateState(central);
        }));
    }
}

void SimBluetooth::attach(SimBlePeripheral& peripheral)
{
    // Re-attaching to the same simulation does nothing; attaching to another detaches it from the
    // first, ending its links there.
    if (peripheral.bluetooth_ == this) return;
    if (peripheral.bluetooth_) peripheral.bluetooth_->detach(peripheral);
    peripheral.bluetooth_ = this;
    attached_.push_back(&peripheral);
}

void SimBluetooth::detach(SimBlePeripheral& peripheral)
{
    if (peripheral.bluetooth_ != this) return;
    // Centrals linked to it get centralDidDisconnect with this error before it leaves the attached
    // list.
    endLinks(peripheral, std::string("The peripheral disconnected."), true);
    attached_.erase(std::remove(attached_.begin(), attached_.end(), &peripheral), attached_.end());
    peripheral.bluetooth_ = nullptr;
}

void SimBluetooth::dropConnections(SimBlePeripheral& peripheral, const std::string& error)
{
    if (peripheral.bluetooth_ != this) return;
    // Unlike detach, the peripheral stays attached, so centrals can connect to it again.
    endLinks(peripheral, error, true);
}

bool SimBluetooth::isAttached(const SimBlePeripheral& peripheral) const
{
    return peripheral.bluetooth_ == this;
}

void SimBluetooth::peripheralGone(SimBlePeripheral& peripheral)
{
    // Called from the peripheral's destructor, which checks that it is attached; bluetooth_ is not
    // cleared because the object is being destroyed.
    endLinks(peripheral, std::string("The peripheral disconnected."), true);
    attached_.erase(std::remove(attached_.begin(), attached_.end(), &peripheral), attached_.end());
}

void SimBluetooth::endLinks(SimBlePeripheral& peripheral, const BleError& error, bool notifyCentrals)
{
    // Links still connecting count too: those centrals also get a disconnect event.
    std::vector<uint64_t> ended;
    for (const Link& link : links_) {
        if (link.peripheral == &peripheral) ended.push_back(link.central);
    }
    // A peripheral with no links gets no didLoseAllConnections.
    if (ended.empty()) return;
    links_.erase(
        std::remove_if(links_.begin(), links_.end(), [&](const Link& l) { return l.peripheral == &peripheral; }),
        links_.end());
    // Called once for the peripheral, however many links ended.
    peripheral.didLoseAllConnections();
    if (!notifyCentrals) return;
    // The identifier is copied because the event runs later, possibly after the peripheral is
    // gone.
    const std::string id = peripheral.identifier();
    for (uint64_t central : ended) {
        postCentralEvent(
            central, [id, error](SimBleCentral& c, BleCentralDelegate& d) { d.centralDidDisconnect(c, id, error); });
    }
}

void SimBluetooth::centralGone(uint64_t serial)
{
    // Erasing first makes any event already posted for this central find nothing.
    centrals_.erase(serial);
    std::vector<SimBlePeripheral*> affected;
    for (const Link& link : links_) {
        if (link.central == serial) affected.push_back(link.peripheral);
    }
    links_.erase(
        std::remove_if(links_.begin(), links_.end(), [&](const Link& l) { return l.central == serial; }), links_.end());
    for (SimBlePeripheral* peripheral : affected) {
        // Told only when no other central is still connected; another central's connecting link
        // does not count.
        if (!isConnected(*peripheral)) peripheral->didLoseAllConnections();
    }
}

std::vector<BlePeripheral> SimBluetooth::retrieve(const std::vector<std::string>& serviceUUIDs) const
{
    std::vector<BlePeripheral> found;
    if (state_ != BleManagerState::poweredOn) return found;
    for (SimBlePeripheral* peripheral : attached_) {
        const bool offers = std::any_of(peripheral->services().begin(), peripheral->services().end(),
            [&](const SimBlePeripheral::Service& s) { return listed(serviceUUIDs, s.uuid); });
        // Each attached peripheral offering one of the services is returned, whether connected or
        // not; an empty list returns none.
        if (offers) found.push_back({peripheral->identifier(), peripheral->name()});
    }
    return found;
}

SimBlePeripheral* SimBluetooth::findAttached(const std::string& peripheralID) const
{
    for (SimBlePeripheral* peripheral : attached_) {
        // Peripheral IDs match by exact string equality, unlike UUIDs.
        if (peripheral->identifier() == peripheralID) return peripheral;
    }
    return nullptr;
}

SimBluetooth::Link* SimBluetooth::findLink(uint64_t central, const std::string& peripheralID)
{
    for (Link& link : links_) {
        if (link.central == central && link.peripheral->identifier() == peripheralID) return &link;
    }
    return nullptr;
}

const SimBluetooth::Link* SimBluetooth::findLink(uint64_t central, const std::string& peripheralID) const
{
    // The non-const search changes nothing, so the const overload reuses it.
    return const_cast<SimBluetooth*>(this)->findLink(central, peripheralID);
}

void SimBluetooth::connect(uint64_t central, const std::string& peripheralID)
{
    // Ignored when not powered on or when this central already has a link to the peripheral,
    // connecting or connected.
    if (state_ != BleManagerState::poweredOn || findLink(central, peripheralID)) return;
    SimBlePeripheral* peripheral = findAttached(peripheralID);
    if (!peripheral) return; // the system keeps trying in silence, as for a peripheral out of range
    // An injected connect error posts a failure and creates no link.
    if (peripheral->connectError) {
        const BleError error = peripheral->connectError;
        postCentralEvent(central, [peripheralID, error](SimBleCentral& c, BleCentralDelegate& d) {
            d.centralDidFailToConnect(c, peripheralID, error);
        });
        return;
    }
    // Until the posted task runs, peripheralState reports connecting.
    links_.push_back(Link{central, peripheral, BlePeripheralState::connecting, {}});
    queue_.post(life_.guard([this, central, peripheralID] {
        Link* link = findLink(central, peripheralID);
        // A link cancelled or dropped before this runs is not promoted.
        if (!link || link->state != BlePeripheralState::connecting) return; // cancelled meanwhile
        link->state = BlePeripheralState::connected;
        auto found = centrals_.find(central);
        // The link becomes connected even when no delegate is told.
        if (found != centrals_.end() && found->second->delegate_) {
            found->second->delegate_->centralDidConnect(*found->second, peripheralID);
        }
    }));
}

void SimBluetooth::cancelConnection(uint64_t central, const std::string& peripheralID)
{
    Link* link = findLink(central, peripheralID);
    if (!link) return;
    SimBlePeripheral* peripheral = link->peripheral;
    // The index is taken from the pointer, and the peripheral is saved first because the link is
    // invalid after the erase.
    links_.erase(links_.begin() + (link - links_.data()));
    // didLoseAllConnections runs only if no other central is still connected.
    if (!isConnected(*peripheral)) peripheral->didLoseAllConnections();
    // The disconnect reports no error, and it is sent even when the link was still connecting.
    postCentralEvent(central, [peripheralID](SimBleCentral& c, BleCentralDelegate& d) {
        d.centralDidDisconnect(c, peripheralID, std::nullopt);
    });
}

BlePeripheralState SimBluetooth::peripheralState(uint64_t central, const std::string& peripheralID) const
{
    const Link* link = findLink(central, peripheralID);
    return link ? link->state : BlePeripheralState::disconnected;
}

void SimBluetooth::discoverServices(
    uint64_t central, const std::string& peripheralID, const std::vector<std::string>& uuids)
{
    Link* link = findLink(central, peripheralID);
    // Without a connected link the request is ignored and no event is posted.
    if (!link || link->state != BlePeripheralState::connected) return;
    const SimBlePeripheral& peripheral = *link->peripheral;
    std::vector<std::string> found;
    for (const auto& service : peripheral.services()) {
        // An empty filter returns every service, e.g. filter {} on a peripheral with services A
        // and B gives [A, B].
        if (uuids.empty() || listed(uuids, service.uuid)) found.push_back(service.uuid);
    }
    const BleError error = peripheral.serviceDiscoveryError;
    // An injected error comes with an empty list, never partial results.
    if (error) found.clear();
    postPeripheralEvent(
        central, peripheralID, [peripheralID, found, error](SimBleCentral& c, BlePeripheralDelegate& d) {
            d.peripheralDidDiscoverServices(c, peripheralID, found, error);
        });
}

void SimBluetooth::discoverCharacteristics(uint64_t central, const std::string& peripheralID,
    const std::string& serviceUUID, const std::vector<std::string>& uuids)
{
    Link* link = findLink(central, peripheralID);
    if (!link || link->state != BlePeripheralState::connected) return;
    const SimBlePeripheral& peripheral = *link->peripheral;
    std::vector<BleCharacteristic> found;
    BleError error = peripheral.characteristicDiscoveryError;
    if (const auto* service = peripheral.findService(serviceUUID)) {
        for (const auto& c : service->characteristics) {
            if (uuids.empty() || listed(uuids, c.uuid)) found.push_back({c.uuid, c.properties});
        }
    } else if (!error) {
        error = "No such service.";
    }
    if (error) found.clear();
    postPeripheralEvent(
        central, peripheralID, [peripheralID, serviceUUID, found, error](SimBleCentral& c, BlePeripheralDelegate& d) {
            d.peripheralDidDiscoverCharacteristics(c, peripheralID, serviceUUID, found, error);
        });
}

void SimBluetooth::setNotifyValue(uint64_t central, const std::string& peripheralID, const std::string& serviceUUID,
    const std::string& characteristicUUID, bool enabled)
{
    Link* link = findLink(central, peripheralID);
    if (!link || link->state != BlePeripheralState::connected) return;
    SimBlePeripheral& peripheral = *link->peripheral;
    const auto* characteristic = peripheral.findCharacteristic(serviceUUID, characteristicUUID);
    BleError error;
    bool notifying = enabled;
    // Checks in order: missing characteristic, no notify or indicate property, injected error
    // (looked up by the exact UUID string), then refusal, which reports not notifying without an
    // error.
    if (!characteristic) {
        error = "No such characteristic.";
    } else if (!(characteristic->properties & (bleProperty::notify | bleProperty::indicate))) {
        error = "The characteristic does not support notifications.";
    } else if (auto injected = peripheral.notifyError.find(characteristicUUID);
               injected != peripheral.notifyError.end() && injected->second) {
        error = injected->second;
    } else if (peripheral.notifyRefused.count(characteristicUUID)) {
        notifying = false;
    }
    // Any existing entry is removed first, so enabling twice leaves one entry, and disabling or
    // failing leaves none.
    auto& list = link->notifying;
    list.erase(std::remove_if(list.begin(), list.end(),
                   [&](const std::string& u) { return bleUUIDEquals(u, characteristicUUID); }),
        list.end());
    // The peripheral sees the subscription at once: what it sends next already reaches the central.
    if (!error && notifying) list.push_back(characteristicUUID);
    // A failed request is always reported as not notifying.
    if (error) notifying = false;
    postPeripheralEvent(central, peripheralID,
        [peripheralID, characteristicUUID, notifying, error](SimBleCentral& c, BlePeripheralDelegate& d) {
            d.peripheralDidUpdateNotificationState(c, peripheralID, characteristicUUID, notifying, error);
        });
}

void SimBluetooth::writeValue(uint64_t central, const std::string& peripheralID, const std::string& serviceUUID,
    const std::string& characteristicUUID, const BleBytes& value, BleWriteType type)
{
    Link* link = findLink(central, peripheralID);
    if (!link || link->state != BlePeripheralState::connected) return;
    // A write to an unknown characteristic is dropped silently; no event is posted either way, and
    // the write type is not checked against the properties.
    if (!link->peripheral->findCharacteristic(serviceUUID, characteristicUUID)) return;
    // The write is stamped with the queue's current time.
    link->peripheral->receiveWrite({queue_.now(), serviceUUID, characteristicUUID, value, type});
}

void SimBluetooth::notify(
    SimBlePeripheral& peripheral, const std::string& characteristicUUID, const BleBytes& value, const BleError& error)
{
    // Only connected links subscribed to this characteristic get it, one event per central.
    for (const Link& link : links_) {
        if (link.peripheral != &peripheral || link.state != BlePeripheralState::connected) continue;
        if (!listed(link.notifying, characteristicUUID)) continue;
        const std::string id = peripheral.identifier();
        postPeripheralEvent(
            link.central, id, [id, characteristicUUID, value, error](SimBleCentral& c, BlePeripheralDelegate& d) {
                d.peripheralDidUpdateValue(c, id, characteristicUUID, value, error);
            });
    }
}

bool SimBluetooth::isSubscribed(const SimBlePeripheral& peripheral, const std::string& characteristicUUID) const
{
    return std::any_of(links_.begin(), links_.end(), [&](const Link& link) {
        return link.peripheral == &peripheral && link.state == BlePeripheralState::connected
            && listed(link.notifying, characteristicUUID);
    });
}

bool SimBluetooth::isConnected(const SimBlePeripheral& peripheral) const
{
    return std::any_of(links_.begin(), links_.end(), [&](const Link& link) {
        return link.peripheral == &peripheral && link.state == BlePeripheralState::connected;
    });
}

void SimBluetooth::postCentralEvent(uint64_t central, std::function<void(SimBleCentral&, BleCentralDelegate&)> event)
{
    // Dropped when the central is gone or has no delegate at delivery time.
    queue_.post(life_.guard([this, central, event = std::move(event)] {
        auto found = centrals_.find(central);
        if (found == centrals_.end() || !found->second->delegate_) return;
        // The delegate may destroy the central; nothing here touches it afterwards.
        event(*found->second, *found->second->delegate_);
    }));
}

void SimBluetooth::postPeripheralEvent(uint64_t central, const std::string& peripheralID,
    std::function<void(SimBleCentral&, BlePeripheralDelegate&)> event)
{
    // Delivered only if, when the event runs, the central exists, its link is still connected and
    // it has a delegate for this peripheral.
    queue_.post(life_.guard([this, central, peripheralID, event = std::move(event)] {
        auto found = centrals_.find(central);
        if (found == centrals_.end()) return;
        const Link* link = findLink(central, peripheralID);
        if (!link || link->state != BlePeripheralState::connected) return;
        BlePeripheralDelegate* delegate = found->second->peripheralDelegate(peripheralID);
        if (!delegate) return;
        event(*found->second, *delegate);
    }));
}

} // namespace tovaro
