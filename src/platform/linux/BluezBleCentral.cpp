/*
 * Implements the BLE central port over BlueZ's D-Bus objects. A BluezMirror keeps a local copy of
 * the object tree and calls changed on each update. changed routes characteristic Value changes to
 * handleValue, then recomputes the manager state and reconciles links_ with the tree in
 * settleLinks. Each link carries a serial, so bus replies and posted callbacks meant for an
 * earlier link of the same device are dropped. Every delegate callback is posted to the main queue
 * through life_.guard, and peripheral callbacks also require the link to still be connected.
 */
#include "platform/linux/BluezBleCentral.h"

#include <algorithm>

namespace tovaro {

namespace {

// Texts handed to the delegate. The first is used when a device object stays in the tree but loses
// its connection. The second is used when the device object leaves the tree.
constexpr const char* linkLostError = "The connection has timed out.";
constexpr const char* peripheralGoneError = "The peripheral disconnected.";

// Membership test that compares each entry with bleUUIDEquals, not with string equality.
bool listed(const std::vector<std::string>& uuids, const std::string& uuid)
{
    return std::any_of(uuids.begin(), uuids.end(), [&](const std::string& u) { return bleUUIDEquals(u, uuid); });
}

// Gives the error name alone when the message is empty, else "name: message". For example, name
// org.bluez.Error.Failed with message x gives "org.bluez.Error.Failed: x".
std::string describe(const BluezError& error)
{
    return error.message.empty() ? error.name : error.name + ": " + error.message;
}

} // namespace

// Only a loaded tree looks at adapters. poweredOn needs at least one adapter whose Powered is
// true; a missing or non-boolean Powered counts as off, and so does a tree with no adapter.
BleManagerState bluezManagerState(BluezReach reach, const BluezObjectTree& tree)
{
    switch (reach) {
    case BluezReach::loading:
        return BleManagerState::unknown;
    case BluezReach::denied:
        return BleManagerState::unauthorized;
    case BluezReach::absent:
        return BleManagerState::poweredOff;
    case BluezReach::loaded:
        break;
    }
    for (const auto& adapter : tree.pathsWith(bluez::adapterInterface)) {
        if (tree.boolean(adapter, bluez::adapterInterface, "Powered") == true) return BleManagerState::poweredOn;
    }
    return BleManagerState::poweredOff;
}

// Turns BlueZ characteristic flag strings into a property bit mask. Unknown flags add nothing, and
// duplicate flags do no harm because the bits are ORed. For example, {"read","notify"} gives
// bleProperty::read | bleProperty::notify.
uint32_t bleProperties(const std::vector<std::string>& flags)
{
    static const std::pair<const char*, uint32_t> table[] = {
        {"broadcast", 0x01},
        {"read", bleProperty::read},
        {"write-without-response", bleProperty::writeWithoutResponse},
        {"write", bleProperty::write},
        {"notify", bleProperty::notify},
        {"indicate", bleProperty::indicate},
        {"authenticated-signed-writes", 0x40},
        {"extended-properties", 0x80},
    };
    uint32_t bits = 0;
    for (const auto& flag : flags) {
        for (const auto& [name, bit] : table) {
            if (flag == name) bits |= bit;
        }
    }
    return bits;
}

BluezBleCentral::BluezBleCentral(
    MainQueue& main, const std::string& busAddress, BleCentralDelegate* delegate, bool acquireNotify)
    : main_(main)
    , delegate_(delegate)
    , acquireNotify_(acquireNotify)
    , mirror_(std::make_unique<BluezMirror>(main, busAddress))
    , tree_(mirror_->tree())
    , bus_(mirror_->bus())
{
    // A pass-through runner wrapped by life_.guard. The packet reader sends its values through a
    // copy of it, so they are dropped once life_ has ended.
    poster_ = life_.guard([](const std::function<void()>& fn) { fn(); });
    mirror_->onChanged = life_.guard([this](const BluezEvent* event) { changed(event); });
    // An unreachable bus is known at once; it is reported like any other state, later.
    if (mirror_->reach() != BluezReach::loading) updateState();
}

BluezBleCentral::~BluezBleCentral()
{
    // life_ ends before the mirror is destroyed, so guarded callbacks that the mirror or queued
    // work still fire are ignored instead of reaching a half-destroyed central.
    life_.end();
    // Notification sessions end with the connection; BlueZ drops them when the client leaves.
    mirror_.reset();
}

void BluezBleCentral::changed(const BluezEvent* event)
{
    // Values arriving as property changes are handled first, even while the tree is still loading.
    // handleValue itself refuses characteristics that are not in a link's notifying set.
    if (auto properties = event ? std::get_if<bluezEvent::PropertiesChanged>(event) : nullptr) {
        if (properties->interface == bluez::gattCharacteristicInterface) {
            auto value = properties->changed.find("Value");
            if (value != properties->changed.end()) {
                if (auto bytes = std::get_if<std::vector<uint8_t>>(&value->second))
                    handleValue(properties->path, *bytes);
            }
        }
    }
    // Until the first load finishes, the state stays unknown and links are not settled, so an
    // incomplete tree cannot look like a lost device.
    if (mirror_->reach() == BluezReach::loading) return;
    updateState();
    settleLinks();
}

void BluezBleCentral::updateState()
{
    const BleManagerState computed = bluezManagerState(mirror_->reach(), tree_);
    // Only real changes are posted. computedState_ changes at once for the central's own checks.
    // state_ changes only when the posted work runs, just before the delegate hears of it.
    if (computedState_ == computed) return;
    const bool leftPoweredOn = computedState_ == BleManagerState::poweredOn;
    computedState_ = computed;
    // Leaving poweredOn ends every link without disconnect callbacks, as the port says.
    if (leftPoweredOn) links_.clear();
    main_.post(life_.guard([this, computed] {
        state_ = computed;
        if (delegate_) delegate_->centralDidUpdateState(*this);
    }));
}

// A device counts only when its Adapter property names an adapter whose Powered is true.
bool BluezBleCentral::onPoweredAdapter(const std::string& device) const
{
    auto adapter = tree_.text(device, bluez::deviceInterface, "Adapter");
    return adapter && tree_.boolean(*adapter, bluez::adapterInterface, "Powered") == true;
}

// A device offers a service when its advertised UUIDs list one, or when one of its resolved GATT
// service objects has a matching UUID.
bool BluezBleCentral::offers(const std::string& device, const std::vector<std::string>& serviceUUIDs) const
{
    for (const auto& uuid : tree_.texts(device, bluez::deviceInterface, "UUIDs")) {
        if (listed(serviceUUIDs, uuid)) return true;
    }
    for (const auto& service : tree_.childrenOf(device, bluez::gattServiceInterface, "Device")) {
        auto uuid = tree_.text(service, bluez::gattServiceInterface, "UUID");
        if (uuid && listed(serviceUUIDs, *uuid)) return true;
    }
    return false;
}

std::vector<BlePeripheral> BluezBleCentral::retrieveConnectedPeripherals(const std::vector<std::string>& serviceUUIDs)
{
    // Both the delegate-visible and the computed state must be poweredOn. Callers therefore get
    // nothing before they have heard poweredOn, or once the adapter has gone off but the delegate
    // has not heard yet.
    if (state_ != BleManagerState::poweredOn || computedState_ != BleManagerState::poweredOn) return {};
    std::vector<BlePeripheral> paired, others;
    for (const auto& device : tree_.pathsWith(bluez::deviceInterface)) {
        if (tree_.boolean(device, bluez::deviceInterface, "Connected") != true) continue;
        if (!onPoweredAdapter(device) || !offers(device, serviceUUIDs)) continue;
        BlePeripheral peripheral{device, tree_.text(device, bluez::deviceInterface, "Name")};
        if (tree_.boolean(device, bluez::deviceInterface, "Paired") == true)
            paired.push_back(std::move(peripheral));
        else
            others.push_back(std::move(peripheral));
    }
    // Paired devices come first, and each group keeps the tree's order.
    paired.insert(paired.end(), others.begin(), others.end());
    return paired;
}

void BluezBleCentral::connect(const std::string& peripheralID)
{
    // Ignored unless powered on. A second connect for a device that already has a link does
    // nothing.
    if (computedState_ != BleManagerState::poweredOn || links_.count(peripheralID)) return;
    // An unknown device is waited for in silence, as the system does for one out of range.
    if (!tree_.has(peripheralID, bluez::deviceInterface)) return;
    Link& link = links_[peripheralID];
    // Each link gets a fresh serial. Replies to a Connect of an earlier, cancelled or lost link of
    // this device fail the serial test and are dropped.
    link.serial = nextLinkSerial_++;
    // A device that is already connected needs no Connect call; settleLinks announces it once its
    // services are resolved.
    if (tree_.boolean(peripheralID, bluez::deviceInterface, "Connected") != true) requestConnect(peripheralID, link);
    settleLinks();
}

void BluezBleCentral::requestConnect(const std::string& peripheralID, Link& link)
{
    // Marked before the call, so settleLinks sends no second Connect while this one is pending.
    link.connectRequested = true;
    const uint64_t serial = link.serial;
    bus_.call(
        peripheralID, bluez::deviceInterface, "Connect", life_.guard([this, peripheralID, serial](BluezResult error) {
            auto found = links_.find(peripheralID);
            if (found == links_.end() || found->second.serial != serial) return;
            // AlreadyConnected counts as success. A failure after the link was announced is left
            // to settleLinks, which reports any drop as a disconnect. Before the announcement, the
            // link is removed and the delegate hears of a failed connect.
            if (error && error->name != "org.bluez.Error.AlreadyConnected") {
                if (found->second.announced) return;
                links_.erase(found);
                postCentral([this, peripheralID, text = describe(*error)](
                                BleCentralDelegate& d) { d.centralDidFailToConnect(*this, peripheralID, text); });
                return;
            }
            // On success the link waits for ServicesResolved in the tree, which settleLinks
            // watches.
            settleLinks();
        }));
}

void BluezBleCentral::settleLinks()
{
    // Decides each link against the tree. An unannounced link fails if its device object is gone.
    // It is announced once connected and resolved, or gets a Connect if it is unconnected and none
    // was requested. An announced link ends with a disconnect once its device is gone or no longer
    // connected.
    for (auto it = links_.begin(); it != links_.end();) {
        // Copied because erasing the entry would destroy the key that a reference would point to.
        const std::string id = it->first;
        Link& link = it->second;
        const bool present = tree_.has(id, bluez::deviceInterface);
        const bool connected = tree_.boolean(id, bluez::deviceInterface, "Connected") == true;
        const bool resolved = tree_.boolean(id, bluez::deviceInterface, "ServicesResolved") == true;
        if (!link.announced) {
            if (!present) {
                it = links_.erase(it);
                postCentral(
                    [this, id](BleCentralDelegate& d) { d.centralDidFailToConnect(*this, id, peripheralGoneError); });
                continue;
            }
            if (connected && resolved) {
                // Connected from the moment the delegate hears of it, as the port's callers expect.
                link.announced = true;
                // The link becomes connected only when the posted work runs, and only if it is
                // still the same link, so a cancel in between suppresses the announcement.
                const uint64_t serial = link.serial;
                main_.post(life_.guard([this, id, serial] {
                    auto found = links_.find(id);
                    if (found == links_.end() || found->second.serial != serial) return;
                    found->second.state = BlePeripheralState::connected;
                    if (delegate_) delegate_->centralDidConnect(*this, id);
                }));
            } else if (!connected && !link.connectRequested) {
                requestConnect(id, link);
            }
        } else if (!present || !connected) {
            it = links_.erase(it);
            // A device object still present but not connected gives linkLostError; one that is
            // gone gives peripheralGoneError.
            const char* error = present ? linkLostError : peripheralGoneError;
            postCentral([this, id, error](BleCentralDelegate& d) { d.centralDidDisconnect(*this, id, error); });
            continue;
        }
        ++it;
    }
}

void BluezBleCentral::cancelConnection(const std::string& peripheralID)
{
    auto found = links_.find(peripheralID);
    if (found == links_.end()) return;
    // Only signal-based sessions are stopped with a call. Acquired sessions end when their entries
    // are erased with the link, as in setNotifyValue.
    for (const auto& characteristic : found->second.notifying) {
        bus_.call(characteristic, bluez::gattCharacteristicInterface, "StopNotify");
    }
    links_.erase(found);
    // Reported with no error, and no Disconnect call is made, so the device may stay connected in
    // BlueZ.
    postCentral(
        [this, peripheralID](BleCentralDelegate& d) { d.centralDidDisconnect(*this, peripheralID, std::nullopt); });
}

BlePeripheralState BluezBleCentral::peripheralState(const std::string& peripheralID) const
{
    auto found = links_.find(peripheralID);
    // A device without a link reads as disconnected. A link reads as its stored state, which the
    // posted announcement sets to connected.
    return found == links_.end() ? BlePeripheralState::disconnected : found->second.state;
}

void BluezBleCentral::setPeripheralDelegate(const std::string& peripheralID, BlePeripheralDelegate* delegate)
{
    // A null delegate removes the entry, so postPeripheral drops later events for that device.
    if (delegate)
        peripheralDelegates_[peripheralID] = delegate;
    else
        peripheralDelegates_.erase(peripheralID);
}

std::optional<std::string> BluezBleCentral::servicePath(const std::string& device, const std::string& uuid) const
{
    // Only service objects whose Device is this device are searched, and the first UUID match
    // wins.
    for (const auto& service : tree_.childrenOf(device, bluez::gattServiceInterface, "Device")) {
        auto serviceUUID = tree_.text(service, bluez::gattServiceInterface, "UUID");
        if (serviceUUID && bleUUIDEquals(*serviceUUID, uuid)) return service;
    }
    return std::nullopt;
}

std::optional<std::string> BluezBleCentral::characteristicPath(
    const std::string& device, const std::string& serviceUUID, const std::string& uuid) const
{
    // Gives nothing when the service is missing or has no characteristic with that UUID.
    auto service = servicePath(device, serviceUUID);
    if (!service) return std::nullopt;
    for (const auto& characteristic : tree_.childrenOf(*service, bluez::gattCharacteristicInterface, "Service")) {
        auto characteristicUUID = tree_.text(characteristic, bluez::gattCharacteristicInterface, "UUID");
        if (characteristicUUID && bleUUIDEquals(*characteristicUUID, uuid)) return characteristic;
    }
    return std::nullopt;
}

void BluezBleCentral::discoverServices(const std::string& peripheralID, const std::vector<std::string>& serviceUUIDs)
{
    // Calls on a link not yet announced as connected are ignored without any callback.
    if (peripheralState(peripheralID) != BlePeripheralState::connected) return;
    std::vector<std::string> found;
    // No bus call is made: the services are the ones BlueZ has already resolved, which is why
    // links are announced only after ServicesResolved. An empty filter keeps every service.
    for (const auto& service : tree_.childrenOf(peripheralID, bluez::gattServiceInterface, "Device")) {
        auto uuid = tree_.text(service, bluez::gattServiceInterface, "UUID");
        if (uuid && (serviceUUIDs.empty() || listed(serviceUUIDs, *uuid))) found.push_back(*uuid);
    }
    postPeripheral(peripheralID, [this, peripheralID, found](BlePeripheralDelegate& d) {
        d.peripheralDidDiscoverServices(*this, peripheralID, found, std::nullopt);
    });
}

void BluezBleCentral::discoverCharacteristics(const std::string& peripheralID, const std::string& serviceUUID,
    const std::vector<std::string>& characteristicUUIDs)
{
    if (peripheralState(peripheralID) != BlePeripheralState::connected) return;
    std::vector<BleCharacteristic> found;
    // An unset error means success. Only a missing service sets one; an empty list with no error
    // means that no characteristic matched.
    BleError error;
    if (auto service = servicePath(peripheralID, serviceUUID)) {
        for (const auto& path : tree_.childrenOf(*service, bluez::gattCharacteristicInterface, "Service")) {
            auto uuid = tree_.text(path, bluez::gattCharacteristicInterface, "UUID");
            if (!uuid || !(characteristicUUIDs.empty() || listed(characteristicUUIDs, *uuid))) continue;
            found.push_back({*uuid, bleProperties(tree_.texts(path, bluez::gattCharacteristicInterface, "Flags"))});
        }
    } else {
        error = "No such service.";
    }
    postPeripheral(peripheralID, [this, peripheralID, serviceUUID, found, error](BlePeripheralDelegate& d) {
        d.peripheralDidDiscoverCharacteristics(*this, peripheralID, serviceUUID, found, error);
    });
}

void BluezBleCentral::setNotifyValue(const std::string& peripheralID, const std::string& serviceUUID,
    const std::string& characteristicUUID, bool enabled)
{
    auto found = links_.find(peripheralID);
    if (found == links_.end() || found->second.state != BlePeripheralState::connected) return;
    Link& link = found->second;
    auto path = characteristicPath(peripheralID, serviceUUID, characteristicUUID);
    // Like every report here, this goes through postPeripheral, so it arrives later and only while
    // the link is still connected.
    if (!path) return reportNotifying(peripheralID, characteristicUUID, false, "No such characteristic.");
    const uint32_t properties = bleProperties(tree_.texts(*path, bluez::gattCharacteristicInterface, "Flags"));
    if (!(properties & (bleProperty::notify | bleProperty::indicate)))
        return reportNotifying(
            peripheralID, characteristicUUID, false, "The characteristic does not support notifications.");

    // Disabling always reports not notifying, even for a characteristic that had no session.
    if (!enabled) {
        link.acquired.erase(*path); // closing the socket ends that session
        if (link.notifying.erase(*path)) bus_.call(*path, bluez::gattCharacteristicInterface, "StopNotify");
        return reportNotifying(peripheralID, characteristicUUID, false, std::nullopt);
    }
    // A characteristic with a session, or with an acquire still pending, just gets notifying
    // reported again.
    if (link.acquired.count(*path) || link.notifying.count(*path))
        return reportNotifying(peripheralID, characteristicUUID, true, std::nullopt);
    // BlueZ shows NotifyAcquired on characteristics whose notifications can come through a socket.
    if (acquireNotify_ && tree_.boolean(*path, bluez::gattCharacteristicInterface, "NotifyAcquired").has_value())
        acquireNotify(peripheralID, *path, characteristicUUID);
    else
        startNotify(peripheralID, *path, characteristicUUID);
}

void BluezBleCentral::reportNotifying(
    const std::string& peripheralID, const std::string& characteristicUUID, bool notifying, const BleError& error)
{
    postPeripheral(peripheralID, [this, peripheralID, characteristicUUID, notifying, error](BlePeripheralDelegate& d) {
        d.peripheralDidUpdateNotificationState(*this, peripheralID, characteristicUUID, notifying, error);
    });
}

void BluezBleCentral::startNotify(
    const std::string& peripheralID, const std::string& path, const std::string& characteristicUUID)
{
    // at() relies on setNotifyValue or the failed acquire having just found the link.
    Link& link = links_.at(peripheralID);
    // Values that arrive before BlueZ's answer already belong to the session.
    link.notifying.insert(path);
    const uint64_t serial = link.serial;
    bus_.call(path, bluez::gattCharacteristicInterface, "StartNotify",
        life_.guard([this, peripheralID, serial, path, characteristicUUID](BluezResult error) {
            auto current = links_.find(peripheralID);
            if (current == links_.end() || current->second.serial != serial) return;
            // InProgress: this client's own session is being set up already.
            if (error && error->name != "org.bluez.Error.InProgress") {
                // Removing the path makes handleValue ignore this characteristic's values again.
                current->second.notifying.erase(path);
                return reportNotifying(peripheralID, characteristicUUID, false, describe(*error));
            }
            reportNotifying(peripheralID, characteristicUUID, true, std::nullopt);
        }));
}

void BluezBleCentral::acquireNotify(
    const std::string& peripheralID, const std::string& path, const std::string& characteristicUUID)
{
    Link& link = links_.at(peripheralID);
    link.acquired[path]; // taken: a second request waits for this one
    const uint64_t serial = link.serial;
    bus_.acquireNotify(path,
        life_.guard([this, peripheralID, serial, path, characteristicUUID](
                        BluezResult error, std::shared_ptr<FileDescriptor> socket, uint16_t) {
            auto current = links_.find(peripheralID);
            if (current == links_.end() || current->second.serial != serial) return; // the socket closes
            auto entry = current->second.acquired.find(path);
            if (entry == current->second.acquired.end()) return; // disabled meanwhile
            if (error || !socket || !socket->valid()) {
                // Another program may hold the socket: the signal-based session works beside it.
                current->second.acquired.erase(entry);
                return startNotify(peripheralID, path, characteristicUUID);
            }
            // The reader calls back on its own thread. It therefore captures only the queue, a
            // copy of poster_ and plain values, and hops to the main queue before touching links_.
            // poster_ drops the work once the central has ended.
            MainQueue* main = &main_;
            const auto post = poster_;
            entry->second.socket = socket;
            entry->second.reader = std::make_unique<PacketReader>(
                socket->get(),
                [main, post, this, peripheralID, serial, characteristicUUID](std::vector<uint8_t> value) {
                    main->post([post, this, peripheralID, serial, characteristicUUID, value = std::move(value)] {
                        post([&] {
                            auto link = links_.find(peripheralID);
                            // The serial check drops values from a socket that belonged to an
                            // earlier link of this device.
                            if (link == links_.end() || link->second.serial != serial) return;
                            postPeripheral(peripheralID,
                                [this, peripheralID, characteristicUUID, value](BlePeripheralDelegate& d) {
                                    d.peripheralDidUpdateValue(
                                        *this, peripheralID, characteristicUUID, value, std::nullopt);
                                });
                        });
                    });
                },
                // BlueZ closes the socket when the session ends; the link's own state tells the rest.
                [](int) {});
            reportNotifying(peripheralID, characteristicUUID, true, std::nullopt);
        }));
}

void BluezBleCentral::writeValue(const std::string& peripheralID, const std::string& serviceUUID,
    const std::string& characteristicUUID, const BleBytes& value, BleWriteType type)
{
    if (peripheralState(peripheralID) != BlePeripheralState::connected) return;
    auto path = characteristicPath(peripheralID, serviceUUID, characteristicUUID);
    if (!path) return;
    // withResponse maps to BlueZ's "request" write type and the other type to "command". The
    // call's outcome is not reported back to any delegate.
    bus_.writeValue(*path, value, type == BleWriteType::withResponse ? "request" : "command");
    // onWrite sees every write that was sent, whatever its outcome.
    if (onWrite) onWrite(serviceUUID, characteristicUUID, value);
}

void BluezBleCentral::handleValue(const std::string& characteristicPath, const std::vector<uint8_t>& value)
{
    // Walks from the characteristic to its service and device through the tree's Service and
    // Device properties.
    auto service = tree_.text(characteristicPath, bluez::gattCharacteristicInterface, "Service");
    if (!service) return;
    auto device = tree_.text(*service, bluez::gattServiceInterface, "Device");
    if (!device) return;
    auto link = links_.find(*device);
    if (link == links_.end() || link->second.state != BlePeripheralState::connected) return;
    // A value passes only for a connected link whose notifying set holds this characteristic.
    // Values of acquired sockets therefore arrive once, through the reader, and characteristics
    // this central never subscribed to are ignored.
    if (!link->second.notifying.count(characteristicPath)) return;
    auto uuid = tree_.text(characteristicPath, bluez::gattCharacteristicInterface, "UUID");
    if (!uuid) return;
    postPeripheral(*device, [this, id = *device, uuid = *uuid, value](BlePeripheralDelegate& d) {
        d.peripheralDidUpdateValue(*this, id, uuid, value, std::nullopt);
    });
}

void BluezBleCentral::postCentral(std::function<void(BleCentralDelegate&)> event)
{
    // Guarded, so events queued before destruction never run afterwards.
    main_.post(life_.guard([this, event = std::move(event)] {
        // The delegate may destroy the central; nothing here touches it afterwards.
        if (delegate_) event(*delegate_);
    }));
}

void BluezBleCentral::postPeripheral(const std::string& peripheralID, std::function<void(BlePeripheralDelegate&)> event)
{
    // Nothing is queued for a device without a link.
    auto link = links_.find(peripheralID);
    if (link == links_.end()) return;
    const uint64_t serial = link->second.serial;
    main_.post(life_.guard([this, peripheralID, serial, event = std::move(event)] {
        // The serial and connected checks run again at delivery, so events are dropped if the link
        // was cancelled, lost or replaced meanwhile. The delegate is looked up then too.
        auto current = links_.find(peripheralID);
        if (current == links_.end() || current->second.serial != serial
            || current->second.state != BlePeripheralState::connected)
            return;
        auto delegate = peripheralDelegates_.find(peripheralID);
        if (delegate == peripheralDelegates_.end()) return;
        event(*delegate->second);
    }));
}

BluezBluetooth::BluezBluetooth(MainQueue& main, std::string busAddress, bool acquireNotify)
    : main_(main)
    , busAddress_(std::move(busAddress))
    , acquireNotify_(acquireNotify)
{
}

std::unique_ptr<BleCentral> BluezBluetooth::makeCentral(BleCentralDelegate* delegate, const Options&)
{
    // There is no system power alert to allow or suppress on Linux desktops.
    auto central = std::make_unique<BluezBleCentral>(main_, busAddress_, delegate, acquireNotify_);
    // Copied at creation, so setting onWrite on the factory later does not reach centrals made
    // before.
    central->onWrite = onWrite;
    return central;
}

} // namespace tovaro
