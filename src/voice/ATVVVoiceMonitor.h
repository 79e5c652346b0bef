#pragma once

#include "atvv/ATVVCodec.h"
#include "atvv/ATVVServiceUUIDs.h"
#include "core/MainQueue.h"
#include "platform/BleCentral.h"
#include "voice/ATVVCapabilities.h"
#include "voice/ATVVConnectionState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

// The application's Bluetooth LE central for the remote's voice service. It does not scan: the
// remote is already connected to the machine as an input device, so the monitor retrieves the
// connected peripherals that carry the voice service, opens its own GATT connection to one of
// them (preferring a "Chromecast" one), discovers the three characteristics, enables
// notifications, asks for the capabilities and turns every notification into callbacks. It
// writes the mic open, close and extend commands on request and owns no audio logic.
//
// Main queue only. Callbacks run synchronously from the Bluetooth events, in order; a callback
// may stop or restart the monitor or lose the connection, and the monitor checks the connection
// again after the audio start and stop callbacks before it reports a press or a release.
class ATVVVoiceMonitor final : private BleCentralDelegate, private BlePeripheralDelegate {
public:
    using Bytes = std::vector<uint8_t>;

    static constexpr std::string_view serviceUUID = atvv::serviceUUID;
    static constexpr std::string_view txCharUUID = atvv::txCharUUID;
    static constexpr std::string_view rxCharUUID = atvv::rxCharUUID;
    static constexpr std::string_view ctlCharUUID = atvv::ctlCharUUID;
    static constexpr double retryInterval = 5.0;

    ATVVVoiceMonitor(MainQueue& queue, BleCentralFactory& bluetooth);
    ~ATVVVoiceMonitor() override;
    ATVVVoiceMonitor(const ATVVVoiceMonitor&) = delete;
    ATVVVoiceMonitor& operator=(const ATVVVoiceMonitor&) = delete;

    std::function<void(ATVVConnectionState)> onStateChanged;
    // The voice key went down: the bytes of the packet that caused it.
    std::function<void(const Bytes&)> onVoicePressed;
    // The voice key went up: the bytes of the packet, empty when the connection was lost.
    std::function<void(const Bytes&)> onVoiceReleased;
    std::function<void(const ATVVCapabilities&)> onCapabilities;
    std::function<void(uint8_t reason, ATVVCodec codec, uint8_t streamID, const Bytes&)> onAudioStart;
    std::function<void(uint8_t reason, const Bytes&)> onAudioStop;
    std::function<void(ATVVCodec codec, uint16_t sequence, int16_t predictor, uint8_t stepIndex)> onAudioSync;
    // One non-empty audio notification.
    std::function<void(const Bytes&)> onAudioPacket;
    // Every control notification, raw, before it is parsed.
    std::function<void(const Bytes&)> onControlPacket;

    void start();
    void stop();
    // Connects to a connected remote with the voice service unless a connection is held. Called
    // by the retry timer, on power-on, and by the application when the remote reports itself.
    void tryConnectIfNeeded();

    // Commands for the current connection; dropped silently without one.
    void sendMicOpen();
    void sendMicClose();
    void sendMicExtend();

    ATVVConnectionState state() const { return state_; }
    // Of the current connection; absent until the remote answered.
    const std::optional<ATVVCapabilities>& capabilities() const { return capabilities_; }
    uint8_t lastStreamID() const { return lastStreamID_; }
    bool voicePressed() const { return voicePressed_; }
    bool isRunning() const { return central_ != nullptr; }
    // The peripheral a connection is held (or being made) to.
    const std::optional<std::string>& peripheralID() const { return peripheral_; }

private:
    // BleCentralDelegate
    void centralDidUpdateState(BleCentral& central) override;
    void centralDidConnect(BleCentral& central, const std::string& peripheralID) override;
    void centralDidFailToConnect(BleCentral& central, const std::string& peripheralID, const BleError& error) override;
    void centralDidDisconnect(BleCentral& central, const std::string& peripheralID, const BleError& error) override;
    // BlePeripheralDelegate
    void peripheralDidDiscoverServices(BleCentral& central, const std::string& peripheralID,
        const std::vector<std::string>& serviceUUIDs, const BleError& error) override;
    void peripheralDidDiscoverCharacteristics(BleCentral& central, const std::string& peripheralID,
        const std::string& serviceUUID, const std::vector<BleCharacteristic>& characteristics,
        const BleError& error) override;
    void peripheralDidUpdateNotificationState(BleCentral& central, const std::string& peripheralID,
        const std::string& characteristicUUID, bool isNotifying, const BleError& error) override;
    void peripheralDidUpdateValue(BleCentral& central, const std::string& peripheralID,
        const std::string& characteristicUUID, const Bytes& value, const BleError& error) override;

    bool isOwn(const BleCentral& central) const { return &central == central_.get(); }
    bool isOwn(const BleCentral& central, const std::string& peripheralID) const
    {
        return isOwn(central) && peripheral_ && *peripheral_ == peripheralID;
    }
    void enter(ATVVConnectionState state);
    void cancelPeripheralConnection();
    void handleLostConnection();
    // Forgets the connection; `via` is the central that held it.
    void clearConnection(BleCentral* via);
    void receiveControl(const Bytes& bytes);
    void send(const Bytes& command);

    MainQueue& queue_;
    BleCentralFactory& bluetooth_;

    std::optional<ATVVCapabilities> capabilities_;
    uint8_t lastStreamID_ = 0;
    ATVVConnectionState state_ = ATVVConnectionState::idle;
    std::unique_ptr<BleCentral> central_;
    std::optional<std::string> peripheral_;
    std::optional<BleCharacteristic> transmitter_; // only while peripheral_ is held
    Timer connectionTimer_;
    bool voicePressed_ = false;
    // Moves on every hold and every clear of a peripheral, so code that ran callbacks can tell
    // whether the connection it started with is still the one held.
    uint64_t connectionGeneration_ = 0;
};

} // namespace tovaro
