/*
 * Drives SimATVVRemote through SimBluetooth on a ManualMainQueue that runs nothing until
 * runPending or advance is called, so each test steps simulated time itself. The fixture connects
 * a central, enables notifications on the audio and control characteristics, and records them in
 * VoiceListener. Tests then write commands to the tx characteristic, press or release the voice
 * key, or inject raw bytes. They check the control messages, the count and size of audio packets,
 * timeouts, and that the decoded audio matches the speech that was given.
 */
#include "platform/sim/SimATVVRemote.h"
#include "platform/sim/SimBluetooth.h"

#include "atvv/ATVVServiceUUIDs.h"
#include "core/Hex.h"
#include "core/ManualMainQueue.h"
#include "platform/support/RecordingBleDelegate.h"
#include "voice/ATVVADPCMDecoder.h"

#include "support/SpeechFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tovaro;
using Strings = std::vector<std::string>;

namespace {

// The service and characteristic UUIDs as strings, compared with bleUUIDEquals so that letter case
// does not matter.
const std::string svc(atvv::serviceUUID), tx(atvv::txCharUUID), rx(atvv::rxCharUUID), ctl(atvv::ctlCharUUID);

// Keeps control notifications as hex text and audio notifications as bytes.
class VoiceListener : public test::RecordingBleDelegate {
public:
    // Control notifications are kept as hex text, so tests compare them with strings such as 04 01
    // 02 01.
    Strings control;
    // Audio notifications are kept as raw bytes, for the decoder and for size checks.
    std::vector<BleBytes> audio;
    void peripheralDidUpdateValue(BleCentral&, const std::string&, const std::string& characteristic,
        const BleBytes& value, const BleError&) override
    {
        // Notifications from any other characteristic are dropped, and each notification goes to
        // at most one list.
        if (bleUUIDEquals(characteristic, ctl)) control.push_back(hex::format(value));
        if (bleUUIDEquals(characteristic, rx)) audio.push_back(value);
    }
};

class SimATVVRemoteTest : public ::testing::Test {
protected:
    // The peripheral delegate is set before connecting so callbacks for that peripheral reach the
    // listener from the start. runPending after each stage delivers its callbacks before the next
    // call.
    void connect(SimATVVRemote& remote)
    {
        bluetooth.attach(remote);
        central = bluetooth.makeCentral(&listener, {});
        queue.runPending();
        central->setPeripheralDelegate(remote.identifier(), &listener);
        central->connect(remote.identifier());
        queue.runPending();
        // Turns on notifications for the audio (rx) and control (ctl) characteristics whose values
        // the listener records.
        central->setNotifyValue(remote.identifier(), svc, rx, true);
        central->setNotifyValue(remote.identifier(), svc, ctl, true);
        queue.runPending();
    }
    // Writes with response on tx, then runs the queue, so the remote's reply is already in
    // listener.control when the call returns.
    void write(SimATVVRemote& remote, BleBytes bytes)
    {
        central->writeValue(remote.identifier(), svc, tx, bytes, BleWriteType::withResponse);
        queue.runPending();
    }
    // One decoder serves every packet in arrival order, so any state it keeps between packets
    // carries over; the samples are joined into one vector.
    std::vector<float> decodeAll(ATVVVersion version, int frameSize)
    {
        ATVVADPCMDecoder decoder;
        std::vector<float> samples;
        for (const auto& packet : listener.audio) {
            auto part = decoder.decode(packet, version, frameSize, 1.0f).samples;
            samples.insert(samples.end(), part.begin(), part.end());
        }
        return samples;
    }

    // Declared before bluetooth, which is initialised with a reference to it; members are
    // constructed in declaration order.
    ManualMainQueue queue;
    SimBluetooth bluetooth{queue};
    VoiceListener listener;
    std::unique_ptr<BleCentral> central;
};

} // namespace

TEST_F(SimATVVRemoteTest, AnswersTheCapabilitiesRequestAsV10OrV04)
{
    SimATVVRemote v10(queue, "r10", "Remote");
    SimATVVRemote v04(queue, "r04", "Remote", {.version = ATVVVersion::v04, .codecs = 0x01});
    connect(v10);
    write(v10, {0x0A, 0x01, 0x00, 0x00, 0x03, 0x03});
    EXPECT_EQ(listener.control, Strings{"0B 01 00 03 03 00 78"});
    listener.control.clear();

    // Detaching v10 lets v04 answer the same listener, and connect replaces the central with a new
    // one.
    bluetooth.detach(v10);
    connect(v04);
    write(v04, {0x0A, 0x01, 0x00, 0x00, 0x03, 0x03});
    EXPECT_EQ(listener.control, Strings{"0B 00 04 00 01 00 86 00 14"});
    // The v04 remote received exactly the one capabilities write.
    ASSERT_EQ(v04.writes().size(), 1u);
}

TEST_F(SimATVVRemoteTest, VoiceKeyStreamsPacedSpeechUntilReleased)
{
    SimATVVRemote remote(queue, "r", "Remote");
    connect(remote);
    const std::vector<int16_t> speech = test::speech16k();
    remote.speak(speech);

    remote.pressVoiceKey();
    queue.runPending();
    EXPECT_EQ(listener.control, Strings{"04 01 02 01"});
    // One second of simulated time gives 16000 samples / 40 per packet = 400 packets, matching one
    // every 2.5 ms.
    queue.advance(1.0);
    // 20-byte notifications of 40 samples at 16 kHz: one every 2.5 ms.
    EXPECT_EQ(listener.audio.size(), 400u);
    for (const auto& packet : listener.audio) ASSERT_EQ(packet.size(), 20u);
    remote.releaseVoiceKey();
    // A further second after release adds no audio, only the one closing control message.
    queue.advance(1.0);
    EXPECT_EQ(listener.control, (Strings{"04 01 02 01", "00 02"}));
    EXPECT_EQ(listener.audio.size(), 400u);
    EXPECT_FALSE(remote.isStreaming());

    // What arrives decodes to the speech it was given.
    std::vector<float> decoded = decodeAll(ATVVVersion::v10, 0);
    // 400 packets of 40 samples decode to 16000 samples, the same count the remote reports
    // streaming, and these are the first 16000 input samples.
    ASSERT_EQ(decoded.size(), 16000u);
    ASSERT_EQ(remote.streamedSamples().size(), 16000u);
    EXPECT_TRUE(std::equal(speech.begin(), speech.begin() + 16000, remote.streamedSamples().begin()));
    std::vector<double> scaled(decoded.begin(), decoded.end());
    // Decoded floats are scaled by 32768 into the 16-bit range of the input before computing the
    // SNR, which must exceed 15 dB.
    for (double& s : scaled) s *= 32768;
    EXPECT_GT(test::snrDecibels(std::vector<double>(speech.begin(), speech.begin() + 16000), scaled), 15.0);
}

TEST_F(SimATVVRemoteTest, HostOpenCloseExtendAndTimeout)
{
    SimATVVRemote remote(queue, "r", "Remote", {.codecs = 0x01, .hostMicTimeoutSeconds = 15});
    connect(remote);
    write(remote, {0x0C, 0x00});
    EXPECT_EQ(listener.control, Strings{"04 00 01 01"});
    EXPECT_EQ(remote.streamCodec(), ATVVCodec::adpcm8k);
    queue.advance(1.0);
    EXPECT_EQ(listener.audio.size(), 200u); // 40 samples at 8 kHz: every 5 ms

    write(remote, {0x0D, 0x07}); // another stream's id: ignored
    EXPECT_TRUE(remote.isStreaming());
    queue.advance(10);
    write(remote, {0x0E, 0x01}); // extend: the timeout starts again
    // Timeline for the 15 s timeout: the stream opened at 0 and was extended at 11 s, so it still
    // runs at 25 s, which is 14 s after the extension. At 26.5 s, more than 15 s have passed and
    // it ends with 00 03.
    queue.advance(14);
    EXPECT_TRUE(remote.isStreaming());
    queue.advance(1.5);
    EXPECT_FALSE(remote.isStreaming());
    EXPECT_EQ(listener.control.back(), "00 03");

    write(remote, {0x0C, 0x00});
    EXPECT_EQ(listener.control.back(), "04 00 01 02");
    // The reopened stream's notification ends in 02 rather than 01, and closing with id 0x02
    // matches it and is answered with 00 00.
    write(remote, {0x0D, 0x02});
    EXPECT_EQ(listener.control.back(), "00 00");
    EXPECT_FALSE(remote.isStreaming());
}

TEST_F(SimATVVRemoteTest, AVoiceKeyStreamTheFirmwareStartsReplacesTheHostsStream)
{
    SimATVVRemote remote(queue, "r", "Remote", {.codecs = 0x01, .hostMicTimeoutSeconds = 15});
    connect(remote);
    write(remote, {0x0C, 0x00});
    queue.advance(1.0);
    ASSERT_EQ(listener.audio.size(), 200u);

    // One microphone: the host's stream ends where the voice key's begins, and its audio with it.
    remote.sendControl({0x04, 0x01, 0x01, 0x09});
    queue.runPending();
    queue.advance(1.0);
    // The count stays at 200, so the host stream's audio stopped at the takeover.
    EXPECT_EQ(listener.audio.size(), 200u);
    // The stream id comes from the last byte of the injected control message.
    EXPECT_EQ(remote.streamID(), 9);
    // The host's timeout belonged to its stream.
    queue.advance(20);
    // Twenty seconds exceed the host's 15 s timeout, yet no timeout message follows the injected
    // one.
    EXPECT_EQ(listener.control.back(), "04 01 01 09");
    // Closing the new stream by its id is answered.
    write(remote, {0x0D, 0x09});
    EXPECT_EQ(listener.control.back(), "00 00");
    EXPECT_FALSE(remote.isStreaming());
}

TEST_F(SimATVVRemoteTest, ShortPacketFirmwareCutsTheStreamSilentlyAfter60Seconds)
{
    SimATVVRemote remote(queue, "r", "Remote", {.shortPacketFirmware = true});
    connect(remote);
    write(remote, {0x0C, 0x00});
    // 59.9 s is just under the 60 s cut named in the test.
    queue.advance(59.9);
    EXPECT_TRUE(remote.isStreaming());
    const size_t before = listener.audio.size();
    queue.advance(5);
    EXPECT_FALSE(remote.isStreaming());
    EXPECT_EQ(listener.control, Strings{"04 00 02 01"}); // no audio stop
    // An unbroken stream would add 2000 packets in 5 s at one every 2.5 ms. Fewer than 50 shows
    // the stream was cut within about 0.1 s, which is 40 packets. The total lands near 60 / 0.0025
    // = 24000.
    EXPECT_LT(listener.audio.size(), before + 50);
    EXPECT_NEAR(static_cast<double>(listener.audio.size()), 60.0 / 0.0025, 2);
}

TEST_F(SimATVVRemoteTest, V04SearchHostOpenedFramesAndRelease)
{
    SimATVVRemote remote(queue, "r", "Remote", {.version = ATVVVersion::v04, .highNibbleFirst = false});
    connect(remote);
    remote.speak(test::speech16k());
    remote.pressVoiceKey();
    queue.runPending();
    EXPECT_EQ(listener.control, Strings{"08"});
    queue.advance(1);
    EXPECT_TRUE(listener.audio.empty()); // a v0.4 remote waits for the host

    write(remote, {0x0C, 0x00, 0x02});
    EXPECT_EQ(listener.control.back(), "04");
    // Advances just far enough for exactly ten frames of 134 bytes, as the assertions expect.
    queue.advance(257.0 / 16000 * 10);
    ASSERT_EQ(listener.audio.size(), 10u);
    for (const auto& frame : listener.audio) ASSERT_EQ(frame.size(), 134u);
    EXPECT_EQ(listener.audio[3][1], 3); // sequence

    write(remote, {0x0C, 0x00, 0x02}); // a second open only extends
    EXPECT_EQ(listener.control.back(), "04");
    // The second open added no new control message.
    EXPECT_EQ(listener.control.size(), 2u);

    remote.releaseVoiceKey();
    queue.runPending();
    EXPECT_EQ(listener.control.back(), "00 02");
    EXPECT_FALSE(remote.isStreaming());

    ATVVADPCMDecoder decoder;
    // The decoder must use the same nibble order as the remote, which its options set to low
    // nibble first.
    decoder.highNibbleFirst = false;
    std::vector<int> decoded;
    for (const auto& frame : listener.audio) {
        // Each frame is decoded at its full 134-byte size, and samples are rounded back to 16-bit
        // values to compare with what the remote streamed.
        for (float s : decoder.decode(frame, ATVVVersion::v04, 134, 1.0f).samples)
            decoded.push_back(int(std::lround(s * 32768)));
    }
    ASSERT_EQ(decoded.size(), remote.streamedSamples().size());
    EXPECT_GT(test::snrDecibels(remote.streamedSamples(), decoded), 15.0);
}

TEST_F(SimATVVRemoteTest, StreamEndsWhenTheCentralGoesAwayAndRawInjectionReachesIt)
{
    SimATVVRemote remote(queue, "r", "Remote");
    connect(remote);
    // sendControl and sendAudio deliver their bytes unchanged, even bytes that look like a host
    // command.
    remote.sendControl({0x0C, 0x0F, 0x01});
    remote.sendAudio({0x70, 0x70});
    queue.runPending();
    EXPECT_EQ(listener.control, Strings{"0C 0F 01"});
    EXPECT_EQ(listener.audio, std::vector<BleBytes>{BleBytes({0x70, 0x70})});

    remote.pressVoiceKey();
    queue.advance(0.1);
    EXPECT_TRUE(remote.isStreaming());
    // There is no runPending here: the stream must stop as soon as the connection is cancelled.
    central->cancelConnection("r");
    EXPECT_FALSE(remote.isStreaming());
}
