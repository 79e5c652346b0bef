#pragma once

#include "atvv/ATVVCodec.h"
#include "atvv/ATVVVersion.h"
#include "atvv/IMAADPCMEncoder.h"
#include "core/MainQueue.h"
#include "platform/sim/SimBlePeripheral.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tovaro {

// The remote's voice service as a simulated peripheral. It answers the capabilities request as
// a v1.0 or a v0.4 remote, opens its microphone when the voice key goes down or the host sends
// the mic open command, and streams what its microphone hears (PCM given with speak()) as real
// IMA ADPCM: v1.0 in continuous notifications of `audioNotificationSize` bytes, v0.4 in frames
// of `frameSize` bytes with the 6-byte header. Audio is paced on the main queue at the codec's
// rate, so in virtual time a second of audio takes a second.
//
// Behaviour of the simulated firmware:
// - v1.0 voice key: down sends audio start (reason `voiceKeyStartReason`, a new stream id) and
//   streams; up stops the stream with audio stop (reason `stopReasonKeyReleased`).
// - v0.4 voice key: down sends start search (0x08); up sends audio stop and ends any stream.
//   A v0.4 stream starts only with the host's mic open and is announced by a bare 0x04.
// - Mic open: v1.0 starts a stream with audio start reason 0 (restarting a running stream with
//   a new id); v0.4 starts one at the codec named by the command, or extends a running stream.
// - Mic close (v1.0: for the current stream id only) stops the stream with audio stop reason 0.
// - Mic extend (v1.0, current stream id) restarts the host-opened stream's timeout.
// - `hostMicTimeoutSeconds` > 0: a stream the host opened stops with audio stop (reason
//   `stopReasonTimeout`) when it was not extended or reopened for that long.
// - `shortPacketFirmware`: every stream is cut `streamCutSeconds` after it started, silently
//   (the audio just stops, no audio stop packet).
// - A stream ends silently when no central is connected any more.
// Main queue only.
class SimATVVRemote final : public SimBlePeripheral {
public:
    static constexpr uint8_t stopReasonMicClose = 0x00;
    static constexpr uint8_t stopReasonKeyReleased = 0x02;
    static constexpr uint8_t stopReasonTimeout = 0x03;

    struct Options {
        ATVVVersion version = ATVVVersion::v10;
        uint8_t codecs = 0x03; // codec mask reported and accepted
        uint8_t interactionModel = 0x03; // reported by v1.0 only
        int frameSize = 0; // reported frame size; 0: 134 for v0.4, 120 for v1.0
        size_t audioNotificationSize = 20;
        bool highNibbleFirst = true;
        uint8_t voiceKeyStartReason = 0x01;
        uint8_t remoteID = 0x01; // byte 2 of a v0.4 frame header
        double hostMicTimeoutSeconds = 0;
        bool shortPacketFirmware = false;
        double streamCutSeconds = 60;
        // Properties of the write characteristic.
        uint32_t txProperties = bleProperty::write | bleProperty::writeWithoutResponse;
    };

    SimATVVRemote(MainQueue& queue, std::string identifier, std::optional<std::string> name, Options options);
    SimATVVRemote(MainQueue& queue, std::string identifier, std::optional<std::string> name);
    ~SimATVVRemote() override;

    // 16-bit PCM, at the rate of the codec that will stream it, that the microphone hears next
    // (appended to what it has not streamed yet). Streams send silence when it runs out.
    void speak(std::span<const int16_t> pcm);
    size_t unspokenSamples() const { return speech_.size(); }

    void pressVoiceKey();
    void releaseVoiceKey();
    bool isVoiceKeyDown() const { return keyDown_; }

    bool isStreaming() const { return streaming_; }
    ATVVCodec streamCodec() const { return codec_; }
    uint8_t streamID() const { return streamID_; }
    // Every sample that went into an audio notification, in order, and how many were sent.
    const std::vector<int16_t>& streamedSamples() const { return streamed_; }
    size_t audioNotificationsSent() const { return audioNotifications_; }

    // Raw notifications, as if the firmware had sent them. An audio start ends the stream the
    // remote was sending by itself (its audio stops; the new stream's id is the current one).
    void sendControl(const BleBytes& bytes);
    void sendAudio(const BleBytes& bytes);

    const Options& options() const { return options_; }
    int reportedFrameSize() const;

private:
    void notifyControl(const BleBytes& bytes);
    void didReceiveWrite(const Write& write) override;
    void didLoseAllConnections() override;

    void handleCommand(const BleBytes& command);
    void answerCapabilities();
    void hostOpen(std::optional<uint8_t> requestedCodec);
    void startStream(uint8_t reason, ATVVCodec codec, bool byHost);
    void stopStream(std::optional<uint8_t> stopReason);
    void armHostTimeout();
    void sendNextAudio();
    double nextAudioDue() const;
    void scheduleNextAudio();
    std::vector<int16_t> takeSamples(size_t count);
    ATVVCodec preferredCodec() const;

    MainQueue& queue_;
    Options options_;
    IMAADPCMEncoder encoder_;
    std::deque<int16_t> speech_;
    std::vector<int16_t> streamed_;
    size_t audioNotifications_ = 0;
    bool keyDown_ = false;
    bool streaming_ = false;
    bool streamByHost_ = false;
    ATVVCodec codec_ = ATVVCodec::adpcm16k;
    uint8_t streamID_ = 0;
    uint16_t frameSequence_ = 0;
    double period_ = 0;
    double streamStartedAt_ = 0;
    size_t streamNotifications_ = 0;
    Timer pacing_;
    Timer hostTimeout_;
    Timer cut_;
};

} // namespace tovaro
