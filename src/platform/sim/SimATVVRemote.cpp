/*
 * Simulates a voice remote as a BLE peripheral with one service of three characteristics. Host
 * writes on the tx characteristic go to handleCommand. A stream starts when the voice key is
 * pressed, or when the host opens one. A pacing timer then sends audio notifications at intervals
 * set by the number of samples per notification and the codec's sample rate. Key release, a host
 * close, the host timeout, the cut timer or a lost connection end the stream. The v04 version and
 * the others differ in their command layout, in who starts the stream and in the audio frame size.
 */
#include "platform/sim/SimATVVRemote.h"

#include "atvv/ATVVServiceUUIDs.h"

namespace tovaro {

namespace {

std::vector<SimBlePeripheral::Service> voiceService(uint32_t txProperties)
{
    return {{std::string(atvv::serviceUUID),
        {{std::string(atvv::txCharUUID), txProperties}, {std::string(atvv::rxCharUUID), bleProperty::notify},
            {std::string(atvv::ctlCharUUID), bleProperty::notify}}}};
}

} // namespace

// The encoder gets the nibble order here, and startStream sets it again for every stream.
SimATVVRemote::SimATVVRemote(MainQueue& queue, std::string identifier, std::optional<std::string> name, Options options)
    : SimBlePeripheral(std::move(identifier), std::move(name), voiceService(options.txProperties))
    , queue_(queue)
    , options_(options)
    , encoder_(options.highNibbleFirst)
{
}

SimATVVRemote::SimATVVRemote(MainQueue& queue, std::string identifier, std::optional<std::string> name)
    : SimATVVRemote(queue, std::move(identifier), std::move(name), Options{})
{
}

SimATVVRemote::~SimATVVRemote()
{
    // The timers' tasks capture this, so they are cancelled before the object goes.
    pacing_.cancel();
    hostTimeout_.cancel();
    cut_.cancel();
}

int SimATVVRemote::reportedFrameSize() const
{
    if (options_.frameSize > 0) return options_.frameSize;
    // An option above zero overrides the size; otherwise the version picks 134 or 120.
    return options_.version == ATVVVersion::v04 ? 134 : 120;
}

ATVVCodec SimATVVRemote::preferredCodec() const
{
    // Bit 0x02 of the codec mask selects adpcm16k: a mask of 0x03 gives adpcm16k and 0x01 gives
    // adpcm8k.
    return (options_.codecs & 0x02) ? ATVVCodec::adpcm16k : ATVVCodec::adpcm8k;
}

void SimATVVRemote::speak(std::span<const int16_t> pcm)
{
    // Speech queues here until takeSamples uses it.
    speech_.insert(speech_.end(), pcm.begin(), pcm.end());
}

void SimATVVRemote::notifyControl(const BleBytes& bytes)
{
    notify(std::string(atvv::ctlCharUUID), bytes);
}

void SimATVVRemote::sendControl(const BleBytes& bytes)
{
    // The remote has one microphone: a stream its firmware starts (the voice key) takes the place
    // of one it was sending on its own, whose audio ends there; later commands name the new one.
    if (!bytes.empty() && bytes[0] == 0x04 && streaming_) {
        pacing_.cancel();
        hostTimeout_.cancel();
        cut_.cancel();
        streamByHost_ = false;
        // Outside v04 the fourth byte names the new stream, so later close and extend commands
        // must carry this id.
        if (options_.version != ATVVVersion::v04 && bytes.size() >= 4) streamID_ = bytes[3];
    }
    notifyControl(bytes);
}

void SimATVVRemote::sendAudio(const BleBytes& bytes)
{
    notify(std::string(atvv::rxCharUUID), bytes);
}

void SimATVVRemote::pressVoiceKey()
{
    // A repeated press without a release changes nothing.
    if (keyDown_) return;
    keyDown_ = true;
    if (options_.version == ATVVVersion::v04) {
        // On v04 a press only signals the host, and the stream starts when the host opens it.
        notifyControl({0x08});
        return;
    }
    startStream(options_.voiceKeyStartReason, preferredCodec(), false);
}

void SimATVVRemote::releaseVoiceKey()
{
    if (!keyDown_) return;
    keyDown_ = false;
    if (options_.version == ATVVVersion::v04) {
        // The stream stops silently. The key-release stop message below is always sent, even when
        // no stream was running.
        stopStream(std::nullopt);
        notifyControl({0x00, stopReasonKeyReleased});
        return;
    }
    // A stream the host opened (or reopened) meanwhile is the host's to close.
    if (streaming_ && !streamByHost_) stopStream(stopReasonKeyReleased);
}

void SimATVVRemote::didReceiveWrite(const Write& write)
{
    // Writes on any other characteristic are ignored.
    if (bleUUIDEquals(write.characteristicUUID, atvv::txCharUUID)) handleCommand(write.value);
}

void SimATVVRemote::handleCommand(const BleBytes& command)
{
    // An empty write is ignored.
    if (command.empty()) return;
    const bool v04 = options_.version == ATVVVersion::v04;
    switch (command[0]) {
    case 0x0A:
        answerCapabilities();
        break;
    case 0x0C:
        // Only v04 carries a requested codec, at byte 2.
        hostOpen(v04 && command.size() >= 3 ? std::optional<uint8_t>(command[2]) : std::nullopt);
        break;
    case 0x0D:
        if (!streaming_) break;
        // Outside v04, a close that names another stream id, or none, is ignored.
        if (!v04 && (command.size() < 2 || command[1] != streamID_)) break;
        stopStream(stopReasonMicClose);
        break;
    case 0x0E:
        // The extend command only rearms the timeout, and only for the current stream.
        if (!v04 && streaming_ && command.size() >= 2 && command[1] == streamID_) armHostTimeout();
        break;
    default:
        break;
    }
}

void SimATVVRemote::answerCapabilities()
{
    const auto frame = static_cast<uint16_t>(reportedFrameSize());
    // The size goes out high byte first: 134 gives 0x00, 0x86.
    const auto high = static_cast<uint8_t>(frame >> 8), low = static_cast<uint8_t>(frame & 0xFF);
    if (options_.version == ATVVVersion::v04) {
        notifyControl({0x0B, 0x00, 0x04, 0x00, options_.codecs, high, low, 0x00, 0x14});
    } else {
        notifyControl({0x0B, 0x01, 0x00, options_.codecs, options_.interactionModel, high, low});
    }
}

void SimATVVRemote::hostOpen(std::optional<uint8_t> requestedCodec)
{
    if (options_.version == ATVVVersion::v04) {
        if (streaming_) {
            armHostTimeout(); // v0.4 has no extend command: a repeated open keeps the stream going
            return;
        }
        ATVVCodec codec = preferredCodec();
        if (requestedCodec) {
            // The requested codec is used only when it is a known codec and its bit is set in
            // options_.codecs; otherwise the preferred one stays.
            if (auto named = fromRawValue<ATVVCodec>(*requestedCodec); named && (options_.codecs & rawValue(*named))) {
                codec = *named;
            }
        }
        // Reason 0 marks a stream the host opened.
        startStream(0, codec, true);
        return;
    }
    startStream(0, preferredCodec(), true);
}

void SimATVVRemote::startStream(uint8_t reason, ATVVCodec codec, bool byHost)
{
    // Cancelling first keeps a timer from the previous stream from firing into this one.
    pacing_.cancel();
    cut_.cancel();
    hostTimeout_.cancel();
    streaming_ = true;
    streamByHost_ = byHost;
    codec_ = codec;
    encoder_.setHighNibbleFirst(options_.highNibbleFirst);
    if (options_.version == ATVVVersion::v04) {
        notifyControl({0x04});
    } else {
        ++streamID_;
        // The decoder starts every v1.0 stream from (0, 0).
        encoder_.reset(0, 0);
        notifyControl({0x04, reason, rawValue(codec), streamID_});
    }
    if (byHost) armHostTimeout();
    if (options_.shortPacketFirmware) {
        // The cut ends the stream without a stop message.
        cut_ = queue_.after(options_.streamCutSeconds, [this] { stopStream(std::nullopt); });
    }
    const bool v04 = options_.version == ATVVVersion::v04;
    const size_t samples
        = v04 ? 1 + 2 * static_cast<size_t>(std::max(reportedFrameSize() - 6, 0)) : 2 * options_.audioNotificationSize;
    // At 8000 samples a second, 257 samples make a period of about 32.1 ms.
    period_ = static_cast<double>(samples) / sampleRate(codec);
    streamStartedAt_ = queue_.now();
    streamNotifications_ = 0;
    scheduleNextAudio();
}

// Notification k of a stream is due exactly k periods after its start; computing each due time
// from the start (instead of adding periods up) keeps the count exact at any instant.
double SimATVVRemote::nextAudioDue() const
{
    // A stream started at 10.0 with a period of 0.02 and 3 notifications sent is next due at
    // 10.08.
    return streamStartedAt_ + static_cast<double>(streamNotifications_ + 1) * period_;
}

void SimATVVRemote::scheduleNextAudio()
{
    constexpr double early = 1e-9; // never late because of rounding
    // If the due time has already passed, the delay is negative, and after() treats it as zero.
    pacing_ = queue_.after(nextAudioDue() - queue_.now() - early, [this] {
        constexpr double tolerance = 1e-6;
        while (streaming_ && nextAudioDue() <= queue_.now() + tolerance) sendNextAudio();
        // The next wake-up is scheduled only while the stream lasts, so a stop inside
        // sendNextAudio ends the chain.
        if (streaming_) scheduleNextAudio();
    });
}

void SimATVVRemote::stopStream(std::optional<uint8_t> stopReason)
{
    // The timers are cancelled even when no stream runs, which clears any left from a stream that
    // ended.
    pacing_.cancel();
    hostTimeout_.cancel();
    cut_.cancel();
    if (!streaming_) return;
    streaming_ = false;
    streamByHost_ = false;
    // Only stops with a reason notify the host, while the cut and a lost connection end silently.
    if (stopReason) notifyControl({0x00, *stopReason});
}

void SimATVVRemote::armHostTimeout()
{
    hostTimeout_.cancel();
    // The timeout applies only to streams the host opened, and only when the option is positive.
    if (options_.hostMicTimeoutSeconds <= 0 || !streaming_ || !streamByHost_) return;
    hostTimeout_ = queue_.after(options_.hostMicTimeoutSeconds, [this] { stopStream(stopReasonTimeout); });
}

std::vector<int16_t> SimATVVRemote::takeSamples(size_t count)
{
    // Zero-filled, so silence pads the notification once speech runs out: 257 asked with 100
    // queued gives 100 samples of speech and then 157 zeros.
    std::vector<int16_t> samples(count, 0);
    const size_t available = std::min(count, speech_.size());
    std::copy(speech_.begin(), speech_.begin() + static_cast<long>(available), samples.begin());
    speech_.erase(speech_.begin(), speech_.begin() + static_cast<long>(available));
    // streamed_ records the padding too, which makes it exactly what was sent.
    streamed_.insert(streamed_.end(), samples.begin(), samples.end());
    return samples;
}

void SimATVVRemote::sendNextAudio()
{
    if (!streaming_) return;
    BleBytes bytes;
    if (options_.version == ATVVVersion::v04) {
        const size_t dataBytes = static_cast<size_t>(std::max(reportedFrameSize() - 6, 0));
        // frameSequence_ is not reset by startStream, so it keeps counting across streams.
        bytes = encoder_.encodeFrame(takeSamples(1 + 2 * dataBytes), frameSequence_++, options_.remoteID);
    } else {
        bytes = encoder_.encode(takeSamples(2 * options_.audioNotificationSize));
    }
    // audioNotifications_ counts every notification of the remote, while streamNotifications_
    // counts those of this stream and drives nextAudioDue.
    ++audioNotifications_;
    ++streamNotifications_;
    sendAudio(bytes);
}

void SimATVVRemote::didLoseAllConnections()
{
    // A stream ends without a stop message when the last connection goes.
    stopStream(std::nullopt);
}

} // namespace tovaro
