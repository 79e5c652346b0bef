/*
 * Turns each scenario event into calls on the simulated machine's services or on the delegate's
 * view model. apply dispatches on the event's alternative to one private handler, and End matches
 * no branch, so it does nothing here. attachRemote and detachRemote keep the HID device in device_
 * and the voice-service peripheral in remote_ together, and the report and voice handlers return
 * without effect while the one they need is absent. Log lines, UI calls and config changes reach
 * the application only through a delegate set with setDelegate, and are dropped while it is null.
 */
#include "app/sim/ScenarioPlayer.h"

#include "app/AppDelegate.h"
#include "app/sim/Scenario.h"
#include "app/sim/SimulatedMachine.h"
#include "app/sim/UiCallbacks.h"
#include "model/AppConfig.h"
#include "model/RemoteButtonCatalog.h"
#include "ui/RemoteBarViewModel.h"

namespace tovaro::sim {

ScenarioPlayer::ScenarioPlayer(MainQueue& queue, SimulatedMachine& machine)
    : queue_(queue)
    , machine_(machine)
{
}

ScenarioPlayer::~ScenarioPlayer()
{
    // Clearing onWrite before the detach means the remote can no longer call the lambda that
    // captures this player while the player is being destroyed.
    if (remote_) {
        remote_->onWrite = nullptr;
        machine_.bluetooth.detach(*remote_);
    }
    if (device_) machine_.hid.remove(device_);
}

bool ScenarioPlayer::isDeviceSide(const ScenarioAction& action)
{
    // True for every alternative except UiCall, ConfigChange and End.
    return !std::holds_alternative<UiCall>(action) && !std::holds_alternative<ConfigChange>(action)
        && !std::holds_alternative<End>(action);
}

void ScenarioPlayer::apply(const ScenarioEvent& event)
{
    std::visit(
        [this](const auto& action) {
            using T = std::decay_t<decltype(action)>;
            // End has no branch, so applying an End event changes nothing.
            if constexpr (std::is_same_v<T, RemoteAttach>)
                attachRemote(action);
            else if constexpr (std::is_same_v<T, RemoteDetach>)
                detachRemote();
            else if constexpr (std::is_same_v<T, HidReport>)
                sendReport(action);
            else if constexpr (std::is_same_v<T, LogLine>)
                feedLogLine(action);
            else if constexpr (std::is_same_v<T, AtvvNotification>)
                notifyVoiceService(action);
            else if constexpr (std::is_same_v<T, BluetoothState>)
                setBluetoothState(action);
            else if constexpr (std::is_same_v<T, BluetoothLink>)
                setLink(action);
            else if constexpr (std::is_same_v<T, Recording>)
                machine_.audio.setOtherProcessRecording(action.recording);
            else if constexpr (std::is_same_v<T, UiCall>)
                applyUi(action);
            else if constexpr (std::is_same_v<T, ConfigChange>)
                changeConfig(action);
        },
        event.action);
}

void ScenarioPlayer::attachRemote(const RemoteAttach& attach)
{
    // A second attach replaces the first remote: the old one is detached before the new one is
    // built, so at most one remote is present.
    if (device_ || remote_) detachRemote();
    HidDeviceInfo info;
    // Whatever the scenario says, the device always has the catalog's vendor and product ids and a
    // Bluetooth bus; a missing versionNumber becomes release number 0.
    info.vendorId = RemoteButtonCatalog::chromecastVID;
    info.productId = RemoteButtonCatalog::chromecastPID;
    info.busType = HidBusType::bluetooth;
    info.product = attach.name.value_or(defaultRemoteName);
    info.manufacturer = attach.manufacturer;
    info.releaseNumber = attach.versionNumber.value_or(0);
    info.firmwareRevision = attach.firmware;
    info.serialNumber = attach.serial;
    info.bluetoothAddress = attach.address;
    info.physicalDeviceID = attach.physicalUUID;
    info.batteryLevel = attach.battery;
    device_ = machine_.hid.attach(std::move(info));

    SimATVVRemote::Options voice;
    voice.version = attach.atvvV04 ? ATVVVersion::v04 : ATVVVersion::v10;
    // The peripheral's identifier is physicalUUID when given, otherwise defaultPeripheralID, the
    // same identifier setLink uses.
    remote_ = std::make_unique<SimATVVRemote>(
        queue_, attach.physicalUUID.value_or(defaultPeripheralID), attach.name.value_or(defaultRemoteName), voice);
    // onVoiceServiceWrite is read at each write, not at attach, so a handler set after the remote
    // attached still receives writes.
    remote_->onWrite = [this](const SimBlePeripheral::Write& write) {
        if (onVoiceServiceWrite) onVoiceServiceWrite(write);
    };
    machine_.bluetooth.attach(*remote_);
}

void ScenarioPlayer::detachRemote()
{
    if (device_) {
        machine_.hid.remove(device_);
        device_.reset();
    }
    if (remote_) {
        machine_.bluetooth.detach(*remote_);
        remote_->onWrite = nullptr;
        // The voice service is moved out rather than destroyed: remote() returns null from now on,
        // but the object stays valid until the player goes.
        departedRemotes_.push_back(std::move(remote_));
    }
}

void ScenarioPlayer::sendReport(const HidReport& report)
{
    if (!device_) return; // nobody sends reports without a remote
    // The platform hands over a report of a device with report ids with the id as first byte.
    std::vector<uint8_t> bytes;
    // Example: reportId 3 with bytes {0x10, 0x20} is sent as {3, 0x10, 0x20}; reportId 0 sends the
    // bytes unchanged.
    if (report.reportId != 0) bytes.push_back(static_cast<uint8_t>(report.reportId));
    bytes.insert(bytes.end(), report.bytes.begin(), report.bytes.end());
    machine_.hid.sendInputReport(device_, static_cast<uint32_t>(report.reportId), std::move(bytes));
}

void ScenarioPlayer::feedLogLine(const LogLine& line)
{
    // The same path as the tool's standard output: splitting, parsing, attribution, delivery.
    if (delegate_) delegate_->btleLogMonitor().feedStandardOutput(line.text + "\n");
}

void ScenarioPlayer::notifyVoiceService(const AtvvNotification& notification)
{
    if (!remote_) return;
    if (notification.characteristic == AtvvNotification::Characteristic::control)
        remote_->sendControl(notification.bytes);
    else
        remote_->sendAudio(notification.bytes);
}

void ScenarioPlayer::setBluetoothState(const BluetoothState& state)
{
    // Any other state string leaves both the Bluetooth and the permission state unchanged.
    if (state.state == "poweredOn")
        machine_.bluetooth.setState(BleManagerState::poweredOn);
    else if (state.state == "poweredOff")
        machine_.bluetooth.setState(BleManagerState::poweredOff);
    else if (state.state == "unauthorized") {
        // Only "unauthorized" also changes the permission state; the power states leave
        // permissions as they are.
        machine_.permissions.setBluetoothState(Permissions::BluetoothState::unauthorized);
        machine_.bluetooth.setState(BleManagerState::unauthorized);
    }
}

void ScenarioPlayer::setLink(const BluetoothLink& link)
{
    // Each link event replaces the whole accessory list with this one entry; connected false keeps
    // the entry but marks it disconnected, and a missing address becomes an empty string.
    BluetoothAccessory remote;
    remote.identifier = defaultPeripheralID;
    remote.name = link.name.value_or(defaultRemoteName);
    remote.address = link.address.value_or("");
    remote.connected = link.connected;
    remote.vendorId = RemoteButtonCatalog::chromecastVID;
    remote.productId = RemoteButtonCatalog::chromecastPID;
    remote.versionNumber = link.versionNumber.value_or(0);
    remote.batteryLevel = link.battery;
    machine_.power.setBluetoothAccessories({remote});
    // The platform tells the power sources' reader that they changed.
    if (delegate_) delegate_->hidMonitor().refreshBattery();
}

void ScenarioPlayer::applyUi(const UiCall& call)
{
    // Both a delegate and its view model must exist, otherwise the call is dropped.
    if (RemoteBarViewModel* vm = delegate_ ? delegate_->vm() : nullptr) uiCallbacks::apply(*vm, call);
}

void ScenarioPlayer::changeConfig(const ConfigChange& change)
{
    RemoteBarViewModel* vm = delegate_ ? delegate_->vm() : nullptr;
    if (!vm) return;
    // No error pointer is passed, so a failed decode only makes this event do nothing.
    auto config = applyConfigChange(vm->config.get(), change.patch);
    if (!config) return; // checked when the scenario was read
    // As a settings view does: the view model holds the new value, then announces it.
    vm->config.set(*config);
    // The callback receives the value as stored in the view model, not the local copy.
    if (vm->onConfigChanged) vm->onConfigChanged(vm->config.get());
}

} // namespace tovaro::sim
