/*
 * Takes a peripheral that is already connected and offers the voice service, walks it through
 * discovery, and turns its notifications into callbacks. start creates a BleCentral with this
 * monitor as delegate, plus a MainQueue timer that calls tryConnectIfNeeded every retryInterval.
 * Connection events then drive the chain: discover services, discover characteristics, enable
 * notifications, request capabilities. The control notification turning on moves the state to
 * ready. Each delegate callback is first filtered by isOwn. connectionGeneration_ is bumped
 * whenever a peripheral is taken or dropped, so code running after an owner callback can tell
 * whether its connection is still current.
 */
#include "voice/ATVVVoiceMonitor.h"

#include "core/Text.h"
#include "voice/ATVVCommands.h"
#include "voice/ATVVControlPacket.h"

#include <algorithm>

namespace tovaro {

namespace {

// Owned std::string copies of the UUID constants, built once, so the BLE calls below can take them
// by reference.
const std::string service(atvv::serviceUUID);
const std::string tx(atvv::txCharUUID);
const std::string rx(atvv::rxCharUUID);
const std::string ctl(atvv::ctlCharUUID);

// Compares with bleUUIDEquals rather than ==, and returns a pointer into list that is valid only
// while list lives.
const BleCharacteristic* findCharacteristic(const std::vector<BleCharacteristic>& list, const std::string& uuid)
{
    for (const auto& characteristic : list) {
        if (bleUUIDEquals(characteristic.uuid, uuid)) return &characteristic;
    }
    return nullptr;
}

} // namespace

ATVVVoiceMonitor::ATVVVoiceMonitor(MainQueue& queue, BleCentralFactory& bluetooth)
    : queue_(queue)
    , bluetooth_(bluetooth)
{
}

ATVVVoiceMonitor::~ATVVVoiceMonitor()
{
    // The timer is cancelled and the delegates detached before the connection is cancelled, so
    // neither the timer task nor the central keeps pointing at this object.
    connectionTimer_.cancel();
    if (central_) {
        central_->setDelegate(nullptr);
        if (peripheral_) {
            central_->setPeripheralDelegate(*peripheral_, nullptr);
            central_->cancelConnection(*peripheral_);
        }
    }
}

void ATVVVoiceMonitor::start()
{
    // Restarting goes through stop, which detaches and drops the old central before a new one is
    // made.
    if (central_) stop();
    // The power alert is off; power changes arrive through centralDidUpdateState instead.
    central_ = bluetooth_.makeCentral(this, BleCentralFactory::Options{.showPowerAlert = false});
    connectionTimer_.cancel();
    // The timer task runs on the main queue and is cancelled before the monitor goes away.
    connectionTimer_ = queue_.every(retryInterval, retryInterval, [this] { tryConnectIfNeeded(); });
    // Searching is entered before the central reports its power state; centralDidUpdateState
    // corrects it.
    enter(ATVVConnectionState::searching);
}

void ATVVVoiceMonitor::stop()
{
    connectionTimer_.cancel();
    connectionTimer_ = Timer();
    // central_ is emptied before clearConnection runs, so a release callback that calls start
    // installs a new central_ that this function does not touch afterwards.
    std::unique_ptr<BleCentral> old = std::move(central_);
    if (old) {
        old->setDelegate(nullptr);
        if (peripheral_) old->cancelConnection(*peripheral_);
    }
    // The old central is passed explicitly because central_ is already empty.
    clearConnection(old.get());
    old.reset();
    // A release callback raised by clearConnection may have started the monitor again.
    if (!central_) enter(ATVVConnectionState::idle);
}

void ATVVVoiceMonitor::enter(ATVVConnectionState state)
{
    // Repeated states are not reported, so onStateChanged fires only on a change.
    if (state_ == state) return;
    state_ = state;
    if (onStateChanged) onStateChanged(state);
}

void ATVVVoiceMonitor::tryConnectIfNeeded()
{
    // Nothing to do without a powered-on central, or while a peripheral is already taken.
    if (!central_ || central_->state() != BleManagerState::poweredOn || peripheral_) return;
    // Only peripherals the system already has connected with the service are considered; no scan
    // is made.
    const std::vector<BlePeripheral> connected = central_->retrieveConnectedPeripherals({service});
    if (connected.empty()) return; // the next timer tick tries again
    // Prefers the first peripheral whose name contains the text, ignoring case; otherwise the
    // first one listed.
    auto chosen = std::find_if(connected.begin(), connected.end(),
        [](const BlePeripheral& p) { return p.name && text::caseInsensitiveContains(*p.name, "Chromecast"); });
    if (chosen == connected.end()) chosen = connected.begin();

    peripheral_ = chosen->identifier;
    // A new generation marks the start of this connection attempt.
    ++connectionGeneration_;
    central_->setPeripheralDelegate(*peripheral_, this);
    central_->connect(*peripheral_);
}

void ATVVVoiceMonitor::cancelPeripheralConnection()
{
    // The disconnect callback that follows resets the connection; the timer then retries.
    if (central_ && peripheral_) central_->cancelConnection(*peripheral_);
}

void ATVVVoiceMonitor::clearConnection(BleCentral* via)
{
    // Only dropping an actual peripheral bumps the generation; a clear with none taken leaves it
    // unchanged.
    if (peripheral_) {
        if (via) via->setPeripheralDelegate(*peripheral_, nullptr);
        peripheral_.reset();
        ++connectionGeneration_;
    }
    transmitter_.reset();
    capabilities_.reset();
    // Stream id 0 until the next audio start.
    lastStreamID_ = 0;
    // A held voice key is released with empty bytes, so the owner gets a release for the press
    // even though the remote sent none.
    if (voicePressed_) {
        voicePressed_ = false;
        if (onVoiceReleased) onVoiceReleased({});
    }
}

// MARK: central events

void ATVVVoiceMonitor::centralDidUpdateState(BleCentral& central)
{
    // Events from any other central are ignored.
    if (!isOwn(central)) return;
    switch (central.state()) {
    case BleManagerState::poweredOn:
        // A ready connection is not set back to searching when the power state is reported again.
        if (state_ != ATVVConnectionState::searching && state_ != ATVVConnectionState::ready) {
            enter(ATVVConnectionState::searching);
        }
        // Connects at once instead of waiting for the next timer tick.
        tryConnectIfNeeded();
        break;
    case BleManagerState::poweredOff:
        clearConnection(central_.get());
        enter(ATVVConnectionState::bluetoothOff);
        break;
    case BleManagerState::unauthorized:
    case BleManagerState::unsupported:
        clearConnection(central_.get());
        enter(ATVVConnectionState::unauthorized);
        break;
    // Transient states: the connection is dropped and searching continues until the central is
    // powered on again.
    case BleManagerState::unknown:
    case BleManagerState::resetting:
        clearConnection(central_.get());
        enter(ATVVConnectionState::searching);
        break;
    }
}

void ATVVVoiceMonitor::centralDidConnect(BleCentral& central, const std::string& peripheralID)
{
    if (!isOwn(central, peripheralID)) return;
    // First step of the chain; discovery is limited to the voice service.
    central.discoverServices(peripheralID, {service});
}

void ATVVVoiceMonitor::centralDidFailToConnect(BleCentral& central, const std::string& peripheralID, const BleError&)
{
    if (!isOwn(central, peripheralID)) return;
    handleLostConnection();
}

void ATVVVoiceMonitor::centralDidDisconnect(BleCentral& central, const std::string& peripheralID, const BleError&)
{
    if (!isOwn(central, peripheralID)) return;
    handleLostConnection();
}

void ATVVVoiceMonitor::handleLostConnection()
{
    clearConnection(central_.get());
    // Goes back to searching only while powered on and no peripheral was taken in between, for
    // example by a callback raised from clearConnection.
    if (central_ && !peripheral_ && central_->state() == BleManagerState::poweredOn) {
        enter(ATVVConnectionState::searching);
    }
}

// MARK: peripheral events

void ATVVVoiceMonitor::peripheralDidDiscoverServices(BleCentral& central, const std::string& peripheralID,
    const std::vector<std::string>& serviceUUIDs, const BleError& error)
{
    if (!isOwn(central, peripheralID)) return;
    const bool found = std::any_of(
        serviceUUIDs.begin(), serviceUUIDs.end(), [](const std::string& uuid) { return bleUUIDEquals(uuid, service); });
    // Any failure drops the peripheral; the disconnect that follows clears the state and the timer
    // tries again.
    if (error || !found) {
        cancelPeripheralConnection();
        return;
    }
    central.discoverCharacteristics(peripheralID, service, {tx, rx, ctl});
}

void ATVVVoiceMonitor::peripheralDidDiscoverCharacteristics(BleCentral& central, const std::string& peripheralID,
    const std::string& serviceUUID, const std::vector<BleCharacteristic>& characteristics, const BleError& error)
{
    // The service check ignores characteristic results for other services.
    if (!isOwn(central, peripheralID) || !bleUUIDEquals(serviceUUID, service)) return;
    const BleCharacteristic* write = findCharacteristic(characteristics, tx);
    const BleCharacteristic* audio = findCharacteristic(characteristics, rx);
    const BleCharacteristic* control = findCharacteristic(characteristics, ctl);
    // All three characteristics are required; a remote missing any of them is disconnected.
    if (error || !write || !audio || !control) {
        cancelPeripheralConnection();
        return;
    }
    // Stored before writing, since send returns early without transmitter_.
    transmitter_ = *write;
    central.setNotifyValue(peripheralID, service, audio->uuid, true);
    central.setNotifyValue(peripheralID, service, control->uuid, true);
    // The request is written right after asking for notifications, without waiting for them to
    // turn on.
    send(ATVVCommands::capabilitiesRequest());
}

void ATVVVoiceMonitor::peripheralDidUpdateNotificationState(BleCentral& central, const std::string& peripheralID,
    const std::string& characteristicUUID, bool isNotifying, const BleError& error)
{
    if (!isOwn(central, peripheralID)) return;
    // A failure to enable either characteristic's notifications drops the connection.
    if (error || !isNotifying) {
        cancelPeripheralConnection();
        return;
    }
    // Only the control characteristic's confirmation means ready; the audio one only has to pass
    // the check above.
    if (bleUUIDEquals(characteristicUUID, ctl)) enter(ATVVConnectionState::ready);
}

void ATVVVoiceMonitor::peripheralDidUpdateValue(BleCentral& central, const std::string& peripheralID,
    const std::string& characteristicUUID, const Bytes& value, const BleError& error)
{
    if (!isOwn(central, peripheralID) || error) return;
    if (bleUUIDEquals(characteristicUUID, rx)) {
        // Empty audio notifications are dropped.
        if (!value.empty() && onAudioPacket) onAudioPacket(value);
        return;
    }
    if (bleUUIDEquals(characteristicUUID, ctl)) {
        // The owner's callback may disconnect or reconnect; the generation check keeps a stale
        // packet from being applied to a newer connection.
        const uint64_t generation = connectionGeneration_;
        if (onControlPacket) onControlPacket(value);
        if (peripheral_ && connectionGeneration_ == generation) receiveControl(value);
    }
}

void ATVVVoiceMonitor::receiveControl(const Bytes& bytes)
{
    // Without capabilities the version is absent, which parse treats as non-v0.4 for audio sync.
    const std::optional<ATVVVersion> version
        = capabilities_ ? std::optional<ATVVVersion>(capabilities_->version) : std::nullopt;
    const ATVVControlPacket packet = ATVVControlPacket::parse(bytes, version);
    const uint64_t generation = connectionGeneration_;
    // True while the peripheral taken before the callbacks is still current; each owner callback
    // below may change that.
    auto stillHeld = [&] { return peripheral_ && connectionGeneration_ == generation; };

    if (auto stop = packet.as<ATVVControlPacket::AudioStop>()) {
        if (onAudioStop) onAudioStop(stop->reason, bytes);
        // A release follows only a press that was reported; otherwise the stop goes out through
        // onAudioStop alone.
        if (stillHeld() && voicePressed_) {
            voicePressed_ = false;
            if (onVoiceReleased) onVoiceReleased(bytes);
        }
    } else if (auto start = packet.as<ATVVControlPacket::AudioStart>()) {
        // Remembered for micClose and micExtend, whose v1.0 forms name the stream.
        lastStreamID_ = start->streamID;
        if (onAudioStart) onAudioStart(start->reason, start->codec, start->streamID, bytes);
        // Reason 0 is a host-opened microphone and does not count as a key press.
        if (start->reason != 0 && stillHeld() && !voicePressed_) {
            voicePressed_ = true;
            if (onVoicePressed) onVoicePressed(bytes);
        }
    } else if (auto sync = packet.as<ATVVControlPacket::AudioSync>()) {
        if (onAudioSync) onAudioSync(sync->codec, sync->sequence, sync->predictor, sync->stepIndex);
    } else if (auto caps = packet.as<ATVVCapabilities>()) {
        // Stored before the callback, so commands sent from inside it already use the new version.
        capabilities_ = *caps;
        if (onCapabilities) onCapabilities(*caps);
    } else if (packet.is<ATVVControlPacket::StartSearch>()) {
        // No second press is reported while one is held.
        if (!voicePressed_) {
            voicePressed_ = true;
            if (onVoicePressed) onVoicePressed(bytes);
        }
    }
    // micOpenError and unknown packets were reported raw through onControlPacket.
}

// MARK: commands

void ATVVVoiceMonitor::sendMicOpen()
{
    // Before capabilities arrive, this sends the v1.0 form.
    send(ATVVCommands::micOpen(capabilities_));
}

void ATVVVoiceMonitor::sendMicClose()
{
    send(ATVVCommands::micClose(capabilities_, lastStreamID_));
}

void ATVVVoiceMonitor::sendMicExtend()
{
    send(ATVVCommands::micExtend(capabilities_, lastStreamID_));
}

void ATVVVoiceMonitor::send(const Bytes& command)
{
    if (!central_ || !peripheral_ || !transmitter_) return;
    // Writes are dropped unless the peripheral reports that it is connected.
    if (central_->peripheralState(*peripheral_) != BlePeripheralState::connected) return;
    // Writes with response when the characteristic supports it, otherwise without response.
    const BleWriteType type
        = (transmitter_->properties & bleProperty::write) ? BleWriteType::withResponse : BleWriteType::withoutResponse;
    central_->writeValue(*peripheral_, service, transmitter_->uuid, command, type);
}

} // namespace tovaro
