/*
 * Tests VirtualMicAudioBridge end to end on a simulated Mac. The bridge finds a loopback device
 * with an output stream by name hints and checks its sample rate. It opens and closes a stereo
 * playback stream, resamples queued mono blocks to the device rate, and plays them through a ring
 * that keeps one second and holds back a jitter reserve. BridgeTest gives the simulation 64-frame
 * buffers, a microphone and speakers. Each test adds the loopback device, starts a bridge,
 * enqueues audio, pumps simulated time, and reads what the loopback input heard from time 0.
 * Counting ramps make every heard sample show where it came from.
 */
#include "voice/VirtualMicAudioBridge.h"

#include "core/ManualMainQueue.h"
#include "platform/sim/SimAudioSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

using namespace tovaro;
using testing::ElementsAre;
using testing::FloatNear;

namespace {

// For example, counting(1, 3) is 1, 2, 3; distinct values show any loss, repeat or reordering in
// what was heard.
std::vector<float> counting(float from, size_t count)
{
    std::vector<float> samples(count);
    std::iota(samples.begin(), samples.end(), from);
    return samples;
}

// Pads with zeros past the end of samples, so a check running beyond what was heard compares
// against silence instead of failing on size.
std::vector<float> slice(const std::vector<float>& samples, size_t from, size_t count)
{
    std::vector<float> part(count, 0.0f);
    for (size_t i = 0; i < count && from + i < samples.size(); ++i) part[i] = samples[from + i];
    return part;
}

// A Mac with a microphone, speakers and a loopback device; audio moves only when pumped.
class BridgeTest : public testing::Test {
protected:
    // Playout as early as the reserve allows: once the oldest queued sample is one buffer old, so
    // that a stream queued before the first callback plays from that callback on, ending where
    // the buffer ends. The resampler and ring tests use it to find their audio at frame 0.
    static PlayoutReserve::Settings noReserve()
    {
        PlayoutReserve::Settings settings;
        settings.initialSeconds = 0;
        settings.minimumSeconds = 0;
        return settings;
    }
    // With no reserve, where a stream of `queued` frames queued before the first 64-frame
    // callback starts: at once when it fills the buffer, else with the buffer's end.
    static size_t leadBefore(size_t queued) { return queued >= 64 ? 0 : 64 - queued; }

    BridgeTest()
    {
        // Every callback renders 64 frames, which is the buffer size the frame arithmetic in these
        // tests assumes.
        sim.setIoBufferFrames(64);
        microphone = sim.addDevice(SimAudioDevice::builtInMicrophone());
        speakers = sim.addDevice(SimAudioDevice::builtInSpeakers());
    }

    // Plays `seconds` more of audio; returns the loopback input from time 0.
    std::vector<float> playFor(SimAudioSystem::DeviceId device, double seconds, int channel = 0)
    {
        // pump takes an absolute time, hence the offset from now().
        sim.pump(sim.now() + seconds);
        return sim.loopbackInput(device, channel);
    }

    SimAudioSystem sim;
    SimAudioSystem::DeviceId microphone = SimAudioSystem::noDevice;
    SimAudioSystem::DeviceId speakers = SimAudioSystem::noDevice;
};

} // namespace

// ---- Device choice

TEST_F(BridgeTest, FindsNothingWithoutALoopbackDeviceThatHasAnOutputStream)
{
    SimAudioDevice inputOnly = SimAudioDevice::vendrelRemoteMic();
    // With no output stream, the bridge cannot play into the device, so it is not a candidate
    // whatever its name.
    inputOnly.outputStreams = 0;
    sim.addDevice(inputOnly);
    EXPECT_EQ(VirtualMicAudioBridge::findVirtualMicDevice(sim), std::nullopt);

    VirtualMicAudioBridge bridge(sim);
    EXPECT_FALSE(bridge.start());
    EXPECT_FALSE(bridge.isRunning());
    EXPECT_EQ(sim.livePlaybackStreams(), 0u);
    EXPECT_TRUE(sim.playbackCalls().empty()) << "no stream is opened without a device";
}

TEST_F(BridgeTest, HintOrderWinsOverDeviceOrder)
{
    sim.addDevice(SimAudioDevice::blackHole2ch());
    EXPECT_EQ(VirtualMicAudioBridge::findVirtualMicDevice(sim),
        (VirtualMicAudioBridge::LoopbackDevice{"BlackHole2ch_UID", "BlackHole 2ch", 48000}))
        << "BlackHole serves when there is no virtual microphone";

    sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    EXPECT_EQ(VirtualMicAudioBridge::findVirtualMicDevice(sim),
        (VirtualMicAudioBridge::LoopbackDevice{"com.vendrel.audio.virtual-mic.device", "Vendrel Remote Mic", 48000}));

    // The empty hint is skipped, and "blackhole" now comes before "VENDREL", so the BlackHole
    // device wins despite Vendrel being present.
    const std::vector<std::string> reversed{"", "blackhole", "VENDREL"};
    EXPECT_EQ(VirtualMicAudioBridge::findLoopbackDevice(sim, reversed)->id, "BlackHole2ch_UID")
        << "empty hints are skipped; names compare ignoring case";
    // A hint list holding only an empty hint finds nothing.
    EXPECT_EQ(VirtualMicAudioBridge::findLoopbackDevice(sim, std::vector<std::string>{""}), std::nullopt);
}

TEST_F(BridgeTest, OnlyOutputsCountAndTheirRateIsTheDevicesOwn)
{
    SimAudioDevice inputOnly = SimAudioDevice::vendrelRemoteMic();
    inputOnly.outputStreams = 0;
    sim.addDevice(inputOnly);
    const auto usable = sim.addDevice(SimAudioDevice::blackHole16ch());
    // The Vendrel device has no outputs, so the second device is chosen, and its reported rate is
    // the one set here rather than 48000.
    sim.setNominalSampleRate(usable, 96000);
    EXPECT_EQ(VirtualMicAudioBridge::findVirtualMicDevice(sim),
        (VirtualMicAudioBridge::LoopbackDevice{"BlackHole16ch_UID", "BlackHole 16ch", 96000}));
}

TEST_F(BridgeTest, SampleRateFallsBackTo48000UnlessFinitePositiveAndAtMost32Bits)
{
    const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    struct Case {
        double nominal; // 0: the system does not say
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // 0.5 Hz is accepted because it is finite and positive, and 4294967295 is the largest value
    // that fits in 32 bits. 4294967296, zero, negative, NaN and infinity all give 48000.
    for (const Case& c : std::vector<Case>{{44100, 44100}, {96000, 96000}, {0.5, 0.5}, {4294967295.0, 4294967295.0},
             {4294967296.0, 48000}, {0, 48000}, {-44100, 48000}, {nan, 48000}, {infinity, 48000}}) {
        SCOPED_TRACE(std::to_string(c.nominal));
        sim.setNominalSampleRate(vendrel, c.nominal);
        EXPECT_EQ(VirtualMicAudioBridge::findVirtualMicDevice(sim)->sampleRate, c.expected);
    }
}

// ---- Start and stop

TEST_F(BridgeTest, StartOpensAStereoStreamOnTheLoopbackDevice)
{
    sim.addDevice(SimAudioDevice::blackHole2ch());
    sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    VirtualMicAudioBridge bridge(sim);
    EXPECT_FALSE(bridge.isRunning());
    EXPECT_EQ(bridge.targetDeviceName(), std::nullopt);

    ASSERT_TRUE(bridge.start());
    EXPECT_TRUE(bridge.isRunning());
    EXPECT_EQ(bridge.targetDeviceName(), "Vendrel Remote Mic");
    EXPECT_EQ(bridge.outputRate(), 48000);
    // The call log names the device, the rate and the channel count, followed by the start.
    EXPECT_THAT(sim.playbackCalls(), ElementsAre("open(Vendrel Remote Mic,48000,2ch)", "start"));
    EXPECT_EQ(sim.runningPlaybackStreams(), 1u);
}

TEST_F(BridgeTest, SecondStartReturnsTrueWithoutASecondStream)
{
    sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    VirtualMicAudioBridge bridge(sim);
    ASSERT_TRUE(bridge.start());
    const size_t calls = sim.playbackCalls().size();
    // The second start logs no new call, so no second stream is opened.
    EXPECT_TRUE(bridge.start());
    EXPECT_EQ(sim.playbackCalls().size(), calls);
    EXPECT_EQ(sim.livePlaybackStreams(), 1u);
}

TEST_F(BridgeTest, AnyFailingStepLeavesTheBridgeStoppedWithTheStreamClosed)
{
    const std::string open = "open(Vendrel Remote Mic,48000,2ch)";
    struct Case {
        SimPlaybackCall call;
        std::vector<std::string> calls;
    };
    // A failed open logs only the attempt. A failed start logs the open and the failure, and then
    // closes the stream that was opened.
    const std::vector<Case> cases{
        {SimPlaybackCall::open, {open + " -> failed"}},
        {SimPlaybackCall::start, {open, "start -> failed", "close"}},
    };
    for (const Case& c : cases) {
        // A fresh simulation per case keeps each case's call log on its own.
        SimAudioSystem machine;
        machine.addDevice(SimAudioDevice::builtInMicrophone());
        machine.addDevice(SimAudioDevice::builtInSpeakers());
        machine.addDevice(SimAudioDevice::vendrelRemoteMic());
        machine.failPlaybackCall(c.call, true);
        VirtualMicAudioBridge bridge(machine);
        SCOPED_TRACE(c.calls[c.calls.size() - 1]);
        EXPECT_FALSE(bridge.start());
        EXPECT_FALSE(bridge.isRunning());
        EXPECT_EQ(bridge.targetDeviceName(), std::nullopt);
        EXPECT_EQ(machine.livePlaybackStreams(), 0u);
        EXPECT_EQ(machine.playbackCalls(), c.calls);

        // With the failure cleared, the same bridge starts, so a failed start leaves nothing
        // behind that blocks a retry.
        machine.failPlaybackCall(c.call, false);
        EXPECT_TRUE(bridge.start()) << "a later start tries again";
    }
}

TEST_F(BridgeTest, StartFailsWhenTheDeviceCannotPlayTheRateItFallsBackTo)
{
    const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    // A NaN rate makes the bridge fall back to 48000, which this device will not open, so start
    // fails with no stream left.
    sim.setNominalSampleRate(vendrel, std::numeric_limits<double>::quiet_NaN());
    VirtualMicAudioBridge bridge(sim);
    EXPECT_FALSE(bridge.start()) << "48000 is not the device's rate, and nothing converts it";
    EXPECT_FALSE(bridge.isRunning());
    EXPECT_EQ(sim.livePlaybackStreams(), 0u);
}

TEST_F(BridgeTest, StopClosesTheStreamAndResetsTheResamplerButKeepsTheOutputRate)
{
    const auto blackHole = sim.addDevice(SimAudioDevice::blackHole2ch());
    sim.setNominalSampleRate(blackHole, 44100);
    VirtualMicAudioBridge bridge(sim);
    ASSERT_TRUE(bridge.start());
    EXPECT_EQ(bridge.outputRate(), 44100);
    bridge.enqueueMono(counting(1, 100), 16000);
    ASSERT_TRUE(bridge.inputRate().has_value());

    const size_t before = sim.playbackCalls().size();
    bridge.stop();
    EXPECT_FALSE(bridge.isRunning());
    EXPECT_EQ(bridge.targetDeviceName(), std::nullopt);
    EXPECT_EQ(bridge.inputRate(), std::nullopt);
    // A stop resets the resampler to position 1.0 with no previous sample, but the last device
    // rate stays readable.
    EXPECT_EQ(bridge.nextInputPosition(), 1.0);
    EXPECT_EQ(bridge.previousSample(), std::nullopt);
    EXPECT_EQ(bridge.outputRate(), 44100);
    EXPECT_EQ(sim.livePlaybackStreams(), 0u);
    EXPECT_EQ(std::vector<std::string>(sim.playbackCalls().begin() + long(before), sim.playbackCalls().end()),
        (std::vector<std::string>{"stop", "close"}));

    bridge.stop(); // stopping a stopped bridge is harmless
    // The second stop adds no calls to the log.
    EXPECT_EQ(sim.playbackCalls().size(), before + 2);
}

TEST_F(BridgeTest, NothingQueuedBeforeAStopPlaysAfterARestart)
{
    const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    VirtualMicAudioBridge bridge(sim, noReserve());
    ASSERT_TRUE(bridge.start());
    bridge.enqueueMono(counting(1, 640), 48000);
    // The 640 queued samples are thrown away with the run, and the block enqueued while stopped is
    // dropped.
    bridge.stop(); // before any of it played
    bridge.enqueueMono(counting(1000, 64), 48000);

    ASSERT_TRUE(bridge.start());
    EXPECT_EQ(sim.livePlaybackStreams(), 1u);
    bridge.enqueueMono(counting(5000, 64), 48000);
    const std::vector<float> heard = playFor(vendrel, 0.01);
    // The 64 new samples fill the first buffer, so with no reserve they play from frame 0,
    // followed by silence.
    EXPECT_EQ(slice(heard, 0, 64), counting(5000, 64));
    EXPECT_EQ(slice(heard, 64, 64), std::vector<float>(64, 0.0f));
}

TEST_F(BridgeTest, DestroyingARunningBridgeStopsItsStream)
{
    sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    {
        VirtualMicAudioBridge bridge(sim);
        ASSERT_TRUE(bridge.start());
    }
    EXPECT_EQ(sim.livePlaybackStreams(), 0u);
    EXPECT_EQ(sim.playbackCalls().back(), "close");
}

// ---- Playing audio

TEST_F(BridgeTest, QueuedAudioIsHeardOnBothChannelsOfTheLoopbackInputThenSilence)
{
    const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    VirtualMicAudioBridge bridge(sim, noReserve());
    ASSERT_TRUE(bridge.start());
    bridge.enqueueMono(counting(1, 100), 48000);
    bridge.enqueueMono(counting(101, 60), 48000);

    sim.pump(0.01);
    const std::vector<float> left = sim.loopbackInput(vendrel, 0);
    const std::vector<float> right = sim.loopbackInput(vendrel, 1);
    ASSERT_EQ(left.size(), 448u) << "seven 64-frame buffers are due by 10 ms";
    // The two blocks join with no gap: 1 to 100 and then 101 to 160.
    EXPECT_EQ(slice(left, 0, 160), counting(1, 160));
    EXPECT_EQ(slice(left, 160, 288), std::vector<float>(288, 0.0f)) << "the dry ring plays zeros";
    EXPECT_EQ(right, left);
    EXPECT_EQ(sim.playedOutput(microphone), std::vector<float>{}) << "nothing reaches other devices";
}

TEST_F(BridgeTest, EnqueueIsDroppedWhileStoppedOrWithAnUnusableBlock)
{
    const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    VirtualMicAudioBridge bridge(sim);
    bridge.enqueueMono(counting(1, 64), 48000);
    EXPECT_EQ(bridge.inputRate(), std::nullopt);

    ASSERT_TRUE(bridge.start());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each of these rates is rejected without touching the resampler, which is why inputRate stays
    // unset.
    for (double rate : {0.0, -16000.0, nan, std::numeric_limits<double>::infinity()}) {
        bridge.enqueueMono(counting(1, 64), rate);
    }
    // An empty block is dropped as well.
    bridge.enqueueMono({}, 16000);
    EXPECT_EQ(bridge.inputRate(), std::nullopt);
    const std::vector<float> heard = playFor(vendrel, 0.01);
    EXPECT_EQ(heard, std::vector<float>(heard.size(), 0.0f));
}

TEST_F(BridgeTest, OverflowKeepsTheNewestSecond)
{
    const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    VirtualMicAudioBridge bridge(sim);
    ASSERT_TRUE(bridge.start());
    // 100 blocks of 1000 samples make 100000 samples, and one second at 48 kHz keeps the last
    // 48000, which run from 100000 - 48000 + 1 = 52001.
    for (int block = 0; block < 100; ++block) bridge.enqueueMono(counting(float(block * 1000 + 1), 1000), 48000);

    const std::vector<float> heard = playFor(vendrel, 1.01);
    EXPECT_EQ(slice(heard, 0, 48000), counting(52001, 48000)) << "two seconds queued, the newest one kept";
    EXPECT_EQ(slice(heard, 48000, 64), std::vector<float>(64, 0.0f));
}

TEST_F(BridgeTest, RatesWithinOneHertzOfTheDeviceAreNotResampled)
{
    const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    VirtualMicAudioBridge bridge(sim, noReserve());
    ASSERT_TRUE(bridge.start());
    // 48000.5 and 47999.2 both lie within 1 Hz of 48000, so samples pass straight through: the
    // position stays at 1.0 and the previous sample is the last one, 100.
    bridge.enqueueMono(counting(1, 50), 48000.5);
    bridge.enqueueMono(counting(51, 50), 47999.2);
    EXPECT_EQ(bridge.previousSample(), 100.0f);
    EXPECT_EQ(bridge.nextInputPosition(), 1.0);
    EXPECT_EQ(slice(playFor(vendrel, 0.01), 0, 100), counting(1, 100));
}

TEST_F(BridgeTest, SixteenKilohertzTwoSampleBlockBecomesFourInterpolatedSamples)
{
    const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    VirtualMicAudioBridge bridge(sim, noReserve());
    ASSERT_TRUE(bridge.start());
    // At 16 kHz into 48 kHz the step is 1/3. Positions 1, 4/3, 5/3 and 2 give 0, 1/3, 2/3 and 1,
    // and the next step lands at 7/3, carried into the next block as 1/3.
    bridge.enqueueMono(std::vector<float>{0.0f, 1.0f}, 16000);

    EXPECT_NEAR(bridge.nextInputPosition(), 1.0 / 3.0, 1e-9);
    EXPECT_EQ(bridge.previousSample(), 1.0f);
    EXPECT_EQ(bridge.inputRate(), 16000);
    const std::vector<float> heard = playFor(vendrel, 0.01);
    // Four outputs fill less than a buffer, so they start at frame 60; the fifth frame checked is
    // the silence after them.
    EXPECT_THAT(slice(heard, leadBefore(4), 5),
        ElementsAre(0.0f, FloatNear(1.0f / 3, 1e-6f), FloatNear(2.0f / 3, 1e-6f), FloatNear(1.0f, 1e-6f), 0.0f));
}

TEST_F(BridgeTest, InterpolationContinuesSmoothlyAcrossBlocks)
{
    // A ramp cut into uneven blocks must come out as one ramp: the carried position and the
    // previous block's last sample join them without a seam.
    const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    VirtualMicAudioBridge bridge(sim, noReserve());
    ASSERT_TRUE(bridge.start());
    float next = 0;
    for (size_t length : {7, 1, 33, 2, 120, 5}) {
        // The blocks add up to 168 samples, 0 through 167, passing through lengths as short as one
        // sample.
        bridge.enqueueMono(counting(next, length), 16000);
        next += float(length);
    }
    const std::vector<float> heard = playFor(vendrel, 0.02);
    // 168 input samples: outputs at positions 1, 4/3, ... up to 168, i.e. values 0, 1/3, ... 167.
    const size_t outputs = 3 * 167 + 1;
    for (size_t k = 0; k < outputs; ++k) ASSERT_NEAR(heard[k], float(k) / 3.0f, 1e-3f) << "output " << k;
    // The frame just past the last interpolated output is silence, so no extra output appears at
    // any of the block seams.
    EXPECT_EQ(heard[outputs], 0.0f);
}

TEST_F(BridgeTest, EightKilohertzYieldsSixOutputsPerSampleAndReproducesTheFirstSample)
{
    const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    VirtualMicAudioBridge bridge(sim, noReserve());
    ASSERT_TRUE(bridge.start());
    std::vector<float> block(80);
    for (size_t i = 0; i < block.size(); ++i) block[i] = 0.25f + 0.5f * std::sin(float(i) * 0.3f);
    bridge.enqueueMono(block, 8000);
    // Positions 1, 7/6, ... up to 80; the one at 80 may come out of the sum of steps a hair past
    // the block's end, and is then the first output of the next block.
    const double carried = bridge.nextInputPosition();
    // At 8 kHz the step is 1/6, and 79 intervals give 79 × 6 + 1 = 475 outputs. If the sum of
    // steps overshoots 80, the last one is carried instead, leaving 474.
    const size_t expected = carried < 1e-9 ? 474 : 475;

    const std::vector<float> heard = playFor(vendrel, 0.02);
    // A reset starts at exactly position 1.0, so the first output is the first sample itself, not
    // an interpolation.
    EXPECT_EQ(heard[0], block[0]) << "the first sample after a reset is reproduced exactly";
    // Every sixth output lands on an input sample, up to the last counted output.
    for (size_t k = 0; 6 * k < expected; ++k) ASSERT_NEAR(heard[6 * k], block[k], 1e-6f) << k;
    EXPECT_NE(heard[expected - 1], 0.0f);
    EXPECT_EQ(slice(heard, expected, 64), std::vector<float>(64, 0.0f));
}

TEST_F(BridgeTest, ChangingTheInputRateResetsPositionAndForgetsThePreviousSample)
{
    const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    VirtualMicAudioBridge bridge(sim, noReserve());
    ASSERT_TRUE(bridge.start());
    bridge.enqueueMono(std::vector<float>{0.5f, 1.0f}, 16000);
    ASSERT_NEAR(bridge.nextInputPosition(), 1.0 / 3.0, 1e-9);
    ASSERT_EQ(bridge.previousSample(), 1.0f);

    // The 8 kHz block restarts at position 1.0 with no previous sample, so its outputs are all
    // 5.0. It yields six or seven outputs, depending on whether position 2 is carried.
    bridge.enqueueMono(std::vector<float>{5.0f, 5.0f}, 8000);
    EXPECT_EQ(bridge.inputRate(), 8000);
    EXPECT_EQ(bridge.previousSample(), 5.0f);
    // Restarted at 1.0: outputs at 1, 7/6, ... (2 itself may be carried, see above).
    EXPECT_LT(bridge.nextInputPosition(), 1.0 / 6.0 + 1e-9);
    const std::vector<float> heard = playFor(vendrel, 0.01);
    // The stream is shorter than a buffer, so it starts partway into one: at its first sound.
    const auto start = size_t(std::find_if(heard.begin(), heard.end(), [](float s) { return s != 0; }) - heard.begin());
    EXPECT_EQ(heard[start], 0.5f);
    // Kept position 1/3 and sample 1.0 would have started between 1.0 and 5.0.
    EXPECT_THAT(slice(heard, start + 4, 6), ElementsAre(5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f));
    // Four plus at most seven outputs end by start+11, from which point only silence is heard.
    EXPECT_EQ(slice(heard, start + 11, 8), std::vector<float>(8, 0.0f));
}

TEST_F(BridgeTest, ABlockTooLongForOneSecondKeepsOnlyItsLastSecondOfOutput)
{
    const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    VirtualMicAudioBridge bridge(sim);
    ASSERT_TRUE(bridge.start());
    // 20000 samples at 16 kHz would give 60000 outputs; the limit is 48000.
    bridge.enqueueMono(counting(0, 20000), 16000);
    const double position = bridge.nextInputPosition();
    // The carried position lies in (0, 1/3], which shows the block was resampled to its end before
    // anything was dropped.
    EXPECT_GT(position, 0.0);
    EXPECT_LE(position, 1.0 / 3.0 + 1e-9);

    const std::vector<float> heard = playFor(vendrel, 1.01);
    // The ramp's value at position p is p - 1; the last output lies within one step of the end.
    const float last = heard[47999];
    EXPECT_GE(last, 19999.0f - 1.0f / 3.0f - 0.01f);
    EXPECT_LE(last, 19999.0f);
    EXPECT_NEAR(heard[0], last - 47999.0f / 3.0f, 0.01f) << "the kept outputs stay on the one grid";
    // Neighbouring outputs differ by one step of 1/3, so nothing inside the kept second was
    // dropped or repeated.
    for (size_t k = 1; k < 48000; ++k) ASSERT_NEAR(heard[k] - heard[k - 1], 1.0f / 3.0f, 2e-3f) << k;
    EXPECT_EQ(heard[48000], 0.0f) << "no more than 48000 outputs";
}

TEST_F(BridgeTest, ResamplesToTheDeviceRateAndBuffersAtLeastASecond)
{
    const auto blackHole = sim.addDevice(SimAudioDevice::blackHole2ch());
    sim.setNominalSampleRate(blackHole, 44100);
    VirtualMicAudioBridge bridge(sim);
    ASSERT_TRUE(bridge.start());
    EXPECT_EQ(sim.playbackCalls()[0], "open(BlackHole 2ch,44100,2ch)");

    // 15999 intervals × 44100 / 16000 ≈ 44097.2 steps, plus the output at position 1, give 44098
    // outputs of 0.5, all within the ring's one second at 44.1 kHz.
    bridge.enqueueMono(std::vector<float>(16000, 0.5f), 16000);
    sim.pump(1.1);
    const std::vector<float> heard = sim.loopbackInput(blackHole);
    const auto produced = size_t(std::count(heard.begin(), heard.end(), 0.5f));
    EXPECT_EQ(produced, 44098u) << "one second in, about one second out, all of it kept";
}

TEST_F(BridgeTest, PlaysInVirtualTimeOnTheMainQueue)
{
    ManualMainQueue queue;
    // The simulation renders on the main queue, so audio moves only when queue.advance moves
    // virtual time.
    SimAudioSystem machine(&queue);
    machine.addDevice(SimAudioDevice::builtInMicrophone());
    const auto vendrel = machine.addDevice(SimAudioDevice::vendrelRemoteMic());
    // Starting one second in means the first 48000 frames heard are the silence before the stream
    // was opened.
    queue.advance(1.0);

    VirtualMicAudioBridge bridge(machine);
    ASSERT_TRUE(bridge.start());
    // The remote's notifications: 20 ms of 16 kHz audio every 20 ms, the first two at once so
    // that the ring is one packet ahead of the device.
    std::vector<float> sent;
    for (int packet = 0; packet < 10; ++packet) {
        std::vector<float> block(320);
        // Every value is at least 0.01, so no sent sample can be mistaken for silence.
        for (size_t i = 0; i < block.size(); ++i) block[i] = float((packet * 320 + int(i)) % 97) / 97.0f + 0.01f;
        sent.insert(sent.end(), block.begin(), block.end());
        bridge.enqueueMono(block, 16000);
        // Packet 0 and packet 1 go in at the same instant, and each later packet follows 20 ms
        // after the one before.
        if (packet > 0) queue.advance(0.02);
    }
    queue.advance(0.12);
    bridge.stop();

    const std::vector<float> heard = machine.loopbackInput(vendrel);
    const auto start = size_t(48000); // the bridge started one second in
    EXPECT_EQ(slice(heard, 0, start), std::vector<float>(start, 0.0f));
    EXPECT_EQ(heard[start], sent[0]);
    // Every third output lands exactly on an input sample.
    for (size_t k = 0; k < sent.size(); ++k) ASSERT_NEAR(heard[start + 3 * k], sent[k], 1e-6f) << k;
    // 3200 samples at 16 kHz give 3 × 3199 + 1 outputs, after which only silence is heard.
    const size_t end = start + 3 * (sent.size() - 1) + 1;
    EXPECT_EQ(slice(heard, end, heard.size() - end), std::vector<float>(heard.size() - end, 0.0f));
    // One second before the start, plus nine 20 ms gaps, plus 0.12 s, gives 1.3 s of rendered
    // audio.
    EXPECT_NEAR(double(heard.size()) / 48000, 1.3, 0.011) << "rendering stopped with the bridge";
}

// ---- The jitter reserve

namespace {

// Where the played stream lies in what the device heard: its first and one past its last
// non-zero frame, and the zeros between them.
struct PlayedSpan {
    // Zero-based frame index of the first non-zero sample; it stays 0 when nothing was heard at
    // all.
    size_t first = 0;
    size_t end = 0;
    size_t zerosInside = 0;
};

PlayedSpan spanOf(const std::vector<float>& heard)
{
    PlayedSpan span;
    const auto sound = [](float s) { return s != 0.0f; };
    const auto first = std::find_if(heard.begin(), heard.end(), sound);
    if (first == heard.end()) return span;
    // base() of the reverse iterator points one past the last non-zero frame.
    const auto last = std::find_if(heard.rbegin(), heard.rend(), sound).base();
    span.first = size_t(first - heard.begin());
    span.end = size_t(last - heard.begin());
    span.zerosInside = size_t(std::count(first, last, 0.0f));
    return span;
}

} // namespace

TEST_F(BridgeTest, AnEvenStreamPlaysWholeOnceItsReserveHasArrived)
{
    // 2.5 ms blocks arriving on time, one every 2.5 ms, into 64-frame callbacks: without a reserve
    // some callbacks would find a block not yet there.
    const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    VirtualMicAudioBridge bridge(sim);
    ASSERT_TRUE(bridge.start());
    const size_t reserve = bridge.reserveFrames();
    // 0.024 × 48000 = 1152.
    EXPECT_EQ(reserve, 1152u) << "24 ms at 48 kHz";
    std::vector<float> sent;
    for (int block = 0; block < 80; ++block) {
        // 120 frames at 48 kHz is 2.5 ms, so the blocks arrive exactly as fast as they play; 80
        // blocks make 9600 frames.
        const auto samples = counting(float(block * 120 + 1), 120);
        sent.insert(sent.end(), samples.begin(), samples.end());
        bridge.enqueueMono(samples, 48000);
        sim.pump(sim.now() + 0.0025);
    }
    const std::vector<float> heard = playFor(vendrel, 0.1);

    const PlayedSpan span = spanOf(heard);
    // The first block arrived at frame 0, already 120 frames old; its first sample plays once it
    // is known to be one buffer and the reserve old, in the buffer the device places where its
    // period began, one buffer before the callback that rendered it. What the callbacks see of
    // its age lags the truth by less than a block.
    const size_t earliest = 64 + reserve - 120 - 64;
    EXPECT_GE(span.first, earliest);
    EXPECT_LT(span.first, earliest + 120);
    EXPECT_EQ(span.zerosInside, 0u);
    EXPECT_EQ(slice(heard, span.first, sent.size()), sent);
    // Neither an underrun nor any inserted silence frame was counted.
    EXPECT_EQ(bridge.playoutStatistics(), (VirtualMicAudioBridge::PlayoutStatistics{0, 0}));
}

TEST_F(BridgeTest, SilenceInsideAStreamIsCountedFrameByFrameAndTheReserveGrows)
{
    const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    VirtualMicAudioBridge bridge(sim);
    ASSERT_TRUE(bridge.start());
    const size_t reserve = bridge.reserveFrames();
    float next = 1;
    const auto feed = [&](int blocks) {
        for (int block = 0; block < blocks; ++block) {
            bridge.enqueueMono(counting(next, 120), 48000);
            next += 120;
            sim.pump(sim.now() + 0.0025);
        }
    };
    feed(40);
    // A 60 ms gap is longer than the 24 ms reserve, so the ring runs dry once and silence is
    // played until the second feed arrives.
    sim.pump(sim.now() + 0.060); // the link stalls for longer than the reserve covers
    feed(40);
    const std::vector<float> heard = playFor(vendrel, 0.2);

    const PlayedSpan span = spanOf(heard);
    const auto statistics = bridge.playoutStatistics();
    EXPECT_EQ(statistics.underruns, 1u);
    EXPECT_GT(statistics.insertedSilenceFrames, 0u);
    EXPECT_EQ(statistics.insertedSilenceFrames, span.zerosInside) << "every silent frame inside the stream, no more";
    // 10 ms at 48 kHz is 480 frames.
    EXPECT_EQ(bridge.reserveFrames(), reserve + 480) << "grown by 10 ms";
    std::vector<float> played;
    for (size_t i = span.first; i < span.end; ++i) {
        if (heard[i] != 0.0f) played.push_back(heard[i]);
    }
    // Both feeds together make 80 blocks of 120, the values 1 to 9600, all heard once and in
    // order.
    EXPECT_EQ(played, counting(1, 9600)) << "nothing lost, nothing repeated";

    bridge.stop();
    EXPECT_EQ(bridge.playoutStatistics(), statistics) << "kept after the run";
    // While stopped the reserve reads 0, but the statistics of the last run stay readable.
    EXPECT_EQ(bridge.reserveFrames(), 0u);
    ASSERT_TRUE(bridge.start());
    EXPECT_EQ(bridge.reserveFrames(), reserve) << "a new run starts from the initial reserve";
}

// ---- The render callback on its own

TEST(VirtualMicAudioBridgeRender, PlaysTheSameIntoEveryChannelAndIgnoresAnEmptyRequest)
{
    PlayoutReserve::Settings noReserve;
    noReserve.initialSeconds = 0;
    noReserve.minimumSeconds = 0;
    // The playout is built directly with a zero reserve, so the render call can be tested without
    // a bridge or a device.
    BridgePlayout playout(1024, 48000, noReserve);
    const AudioRingBuffer& ring = playout.ring();
    playout.write(counting(1, 600));

    std::vector<float> left(64, -1.0f), right(64, -1.0f);
    float* mono[1] = {left.data()};
    // An empty channel list and a zero frame count each read nothing and write nothing.
    VirtualMicAudioBridge::render(playout, {}, 64);
    VirtualMicAudioBridge::render(playout, mono, 0);
    EXPECT_EQ(ring.count(), 600) << "nothing was read so far";
    EXPECT_EQ(left, std::vector<float>(64, -1.0f));

    // With a single channel, the left buffer receives the ring's next 64 samples.
    VirtualMicAudioBridge::render(playout, mono, 64);
    EXPECT_EQ(left, counting(1, 64)) << "one channel: the left alone";

    float* stereo[2] = {left.data(), right.data()};
    // Both channels receive the same 32 samples, which continue the count from 65.
    VirtualMicAudioBridge::render(playout, stereo, 32);
    EXPECT_EQ(slice(left, 0, 32), counting(65, 32));
    EXPECT_EQ(slice(right, 0, 32), counting(65, 32));
    EXPECT_EQ(slice(right, 32, 32), std::vector<float>(32, -1.0f)) << "nothing past the frames asked for";
}
