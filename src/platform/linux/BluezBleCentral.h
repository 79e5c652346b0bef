#pragma once

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "platform/BleCentral.h"
#include "platform/linux/BluezMirror.h"
#include "platform/linux/PacketReader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tovaro {

// The manager state that BlueZ's situation amounts to: access refused is `unauthorized`; no
// BlueZ, no adapter or no powered adapter is `poweredOff` (the user can do nothing with
// Bluetooth either way); a powered adapter is `poweredOn`.
BleManagerState bluezManagerState(BluezReach reach, const BluezObjectTree& tree);
// A characteristic's BlueZ "Flags" as the port's property bits; unknown flags are left out.
uint32_t bleProperties(const std::vector<std::string>& flags);

// The central role over BlueZ's D-Bus API. Peripherals are BlueZ's device objects, named by
// their object path. BlueZ holds one link per device for every program, so this central never
// disconnects a device (its buttons use the same link): cancelConnection ends only this central's
// use of it (its notification sessions). connect() on a device that is not connected asks BlueZ
// to connect it, and completes once BlueZ has resolved its services.
//
// Notifications come through StartNotify as changes of the characteristic's Value: BlueZ sends
// them in the order the remote sent them, on one connection, so an audio start is always seen
// before the audio it announces. With `acquireNotify`, characteristics that offer it (BlueZ shows
// NotifyAcquired) deliver through AcquireNotify's socket instead, one socket per characteristic:
// cheaper per packet, but the order between the control and the audio characteristic is then
// only as good as the reader threads' timing, so it is not the default.
//
// Main queue only, apart from the reader threads of acquired notification sockets, which only
// post what they read. Calls never block on the bus; every delegate callback is posted to the
// main queue and checked against the delegates and links of the moment it runs, as the port
// demands.
class BluezBleCentral final : public BleCentral {
public:
    BluezBleCentral(
        MainQueue& main, const std::string& busAddress, BleCentralDelegate* delegate, bool acquireNotify = false);
    ~BluezBleCentral() override;
    BluezBleCentral(const BluezBleCentral&) = delete;
    BluezBleCentral& operator=(const BluezBleCentral&) = delete;

    // Told of every write this central sends to a connected remote (a transcript of the run).
    std::function<void(const std::string& serviceUUID, const std::string& characteristicUUID, const BleBytes& value)>
        onWrite;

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

    // What the central knows of BlueZ's objects (for the battery reader and diagnostics).
    const BluezObjectTree& objects() const { return mirror_->tree(); }

private:
    struct Link {
        uint64_t serial = 0;
        BlePeripheralState state = BlePeripheralState::connecting;
        bool connectRequested = false;
        bool announced = false; // the connection callback is on its way or was delivered
        std::set<std::string> notifying; // characteristic object paths with a StartNotify session
        // Characteristic object paths with an AcquireNotify session: its socket and reader.
        struct Acquired {
            std::shared_ptr<FileDescriptor> socket;
            std::unique_ptr<PacketReader> reader;
        };
        std::map<std::string, Acquired> acquired;
    };

    void changed(const BluezEvent* event);
    void handleValue(const std::string& characteristicPath, const std::vector<uint8_t>& value);
    void startNotify(
        const std::string& peripheralID, const std::string& characteristicPath, const std::string& characteristicUUID);
    void acquireNotify(
        const std::string& peripheralID, const std::string& characteristicPath, const std::string& characteristicUUID);
    void reportNotifying(
        const std::string& peripheralID, const std::string& characteristicUUID, bool notifying, const BleError& error);
    void updateState();
    void settleLinks();
    void requestConnect(const std::string& peripheralID, Link& link);
    bool offers(const std::string& device, const std::vector<std::string>& serviceUUIDs) const;
    bool onPoweredAdapter(const std::string& device) const;
    std::optional<std::string> servicePath(const std::string& device, const std::string& uuid) const;
    std::optional<std::string> characteristicPath(
        const std::string& device, const std::string& serviceUUID, const std::string& uuid) const;
    void postCentral(std::function<void(BleCentralDelegate&)> event);
    void postPeripheral(const std::string& peripheralID, std::function<void(BlePeripheralDelegate&)> event);

    MainQueue& main_;
    BleCentralDelegate* delegate_;
    bool acquireNotify_;
    std::map<std::string, BlePeripheralDelegate*> peripheralDelegates_;
    BleManagerState state_ = BleManagerState::unknown; // as last reported to the delegate
    std::optional<BleManagerState> computedState_; // as last computed (reported soon)
    std::map<std::string, Link> links_; // by device object path
    uint64_t nextLinkSerial_ = 1;
    Lifetime life_;
    // Made from life_ on the main queue; reader threads only use their own copies.
    std::function<void(const std::function<void()>&)> poster_;
    std::unique_ptr<BluezMirror> mirror_;
    // Shorthands into the mirror.
    const BluezObjectTree& tree_;
    BluezBus& bus_;
};

// Makes BlueZ centrals on one bus (the system bus unless told otherwise).
class BluezBluetooth final : public BleCentralFactory {
public:
    // `acquireNotify`: see BluezBleCentral.
    explicit BluezBluetooth(
        MainQueue& main, std::string busAddress = BluezBus::systemBusAddress(), bool acquireNotify = false);
    std::unique_ptr<BleCentral> makeCentral(BleCentralDelegate* delegate, const Options& options) override;
    const std::string& busAddress() const { return busAddress_; }

    // Given to every central made afterwards (see BluezBleCentral::onWrite): set it first.
    std::function<void(const std::string& serviceUUID, const std::string& characteristicUUID, const BleBytes& value)>
        onWrite;

private:
    MainQueue& main_;
    std::string busAddress_;
    bool acquireNotify_;
};

} // namespace tovaro
