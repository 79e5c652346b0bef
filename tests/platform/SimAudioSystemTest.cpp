/*
 * Exercises the simulated audio system that stands in for the platform's audio devices: its device
 * lists and change callback, the default input with its history of choices, which processes count
 * as recording, and playback streams. Playback tests drive virtual time in one of two ways: a
 * ManualMainQueue passed to the constructor, whose timer renders whole buffers as time advances,
 * or pump() when there is no queue. A Source counts render calls and writes a running frame
 * counter, so the samples read back through loopbackInput and playedOutput show which frame landed
 * where and which streams were mixed.
 */
#include "platform/sim/SimAudioSystem.h"

#include "core/ManualMainQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace tovaro;
using testing::ElementsAre;
using Strings = std::vector<std::string>;

namespace {

// A render callback that writes the number of frames it rendered before (plus an offset) to the
// left channel and the negated value to the right, so tests see where each frame went.
struct Source {
    // Added to every value written, so two sources mixed into one device can be told apart.
    float offset = 0;
    // When false the callback still counts the call but leaves the buffers untouched, which shows
    // what the system leaves in frames nobody wrote.
    bool writes = true;
    // Counts every render call, including those that write nothing; tests compare it with the
    // number of whole buffers due.
    std::atomic<int> calls{0};
    // Frames rendered so far; the next value written is offset plus this, so consecutive buffers
    // continue one unbroken ramp.
    size_t frames = 0;

    PlaybackStream::Render render()
    {
        // The lambda captures this, so the Source must outlive every stream that renders from it.
        return [this](std::span<float* const> channels, uint32_t count) {
            calls.fetch_add(1, std::memory_order_relaxed);
            if (!writes) return;
            for (uint32_t i = 0; i < count; ++i) {
                const float value = offset + float(frames + i);
                channels[0][i] = value;
                // A mono stream gets only the left channel.
                if (channels.size() > 1) channels[1][i] = -value;
            }
            frames += count;
        };
    }
};

// Tests address devices through the uid the system reports rather than repeating uid strings; the
// id must still name a present device, since the result of device() is dereferenced.
std::string uidOf(const SimAudioSystem& sim, SimAudioSystem::DeviceId id)
{
    return sim.device(id)->uid;
}

// Opens a two-channel stream at the given rate and starts it, recording a test failure instead of
// aborting when either step fails, so the result may be null.
std::unique_ptr<PlaybackStream> startedStream(
    SimAudioSystem& sim, SimAudioSystem::DeviceId device, Source& source, double rate = 48000)
{
    auto stream = sim.openPlayback(uidOf(sim, device), {rate, 2}, source.render());
    EXPECT_NE(stream, nullptr);
    if (stream) {
        EXPECT_TRUE(stream->start());
    }
    return stream;
}

std::vector<std::string> descriptions(const std::vector<AudioDevice>& devices)
{
    std::vector<std::string> names;
    for (const AudioDevice& device : devices) names.push_back(device.description);
    return names;
}

} // namespace

// ---- Devices

TEST(SimAudioSystem, ListsInputsAndOutputsInTheOrderTheyCame)
{
    SimAudioSystem sim;
    const auto ids = sim.addStandardDevices();
    // A device that is both input and output appears in both lists, each list keeping the order
    // the devices were added in.
    EXPECT_THAT(descriptions(sim.inputs()),
        ElementsAre(
            "MacBook Pro Microphone", "USB Microphone", "Aggregate Device", "Vendrel Remote Mic", "BlackHole 2ch"));
    EXPECT_THAT(descriptions(sim.outputs()),
        ElementsAre("MacBook Pro Speakers", "Aggregate Device", "Vendrel Remote Mic", "BlackHole 2ch"));
    EXPECT_EQ(sim.inputs()[1],
        (AudioDevice{"AppleUSBAudioEngine:Generic:USB Microphone:2100000:1", "USB Microphone", 44100, false, false}));
    EXPECT_EQ(sim.outputs()[2],
        (AudioDevice{"com.vendrel.audio.virtual-mic.device", "Vendrel Remote Mic", 48000, true, false}));
    EXPECT_EQ(sim.defaultInput(), uidOf(sim, ids.builtInMicrophone));

    // The new nominal rate shows both in the listed entry and in the device record.
    sim.setNominalSampleRate(ids.vendrelRemoteMic, 96000);
    EXPECT_EQ(sim.outputs()[2].sampleRate, 96000);
    EXPECT_EQ(sim.device(ids.vendrelRemoteMic)->nominalSampleRate, 96000);

    int changes = 0;
    // Installed after the standard devices exist, so only the two changes below count: one for the
    // removal and one for the addition.
    sim.onDevicesChanged = [&] { ++changes; };
    sim.removeDevice(ids.aggregateDevice);
    sim.addDevice(SimAudioDevice::wirelessMicRx());
    EXPECT_EQ(changes, 2);
    // A newly added input goes to the end of the list.
    EXPECT_EQ(sim.inputs().back().description, "Wireless Mic Rx");
}

// ---- Default input

TEST(SimAudioSystem, DefaultInputChangesAreCheckedAnnouncedAndRecorded)
{
    SimAudioSystem sim;
    std::vector<std::string> announced;
    // Set before the devices are added, so the first default input chosen is announced too.
    sim.onDefaultInputChanged
        = [&](const std::optional<AudioDevice>& input) { announced.push_back(input ? input->description : "none"); };
    const auto ids = sim.addStandardDevices();

    EXPECT_TRUE(sim.setDefaultInput(uidOf(sim, ids.vendrelRemoteMic)));
    EXPECT_TRUE(sim.setDefaultInput(uidOf(sim, ids.vendrelRemoteMic))) << "no change, no announcement";
    EXPECT_FALSE(sim.setDefaultInput(uidOf(sim, ids.builtInSpeakers))) << "an output is no input";
    EXPECT_FALSE(sim.setDefaultInput("no-such-device"));
    // While failures are injected, setDefaultInput returns false and the default stays where it
    // was.
    sim.failDefaultInputChanges(true);
    EXPECT_FALSE(sim.setDefaultInput(uidOf(sim, ids.usbMicrophone)));
    EXPECT_EQ(sim.defaultInput(), uidOf(sim, ids.vendrelRemoteMic)) << "a failed change changes nothing";
    sim.failDefaultInputChanges(false);

    // A choice made by the user is announced and recorded just like one made through
    // setDefaultInput.
    sim.userSelectsDefaultInput(ids.usbMicrophone);
    EXPECT_EQ(sim.defaultInputName(), "USB Microphone");
    sim.removeDevice(ids.usbMicrophone);
    // When the default input is removed, the first input still listed takes over; the loop below
    // walks this rule down the list until no input is left.
    EXPECT_EQ(sim.defaultInputDevice(), ids.builtInMicrophone) << "unplugged: the first remaining input";
    for (auto id : {ids.builtInMicrophone, ids.aggregateDevice, ids.vendrelRemoteMic, ids.blackHole2ch}) {
        sim.removeDevice(id);
    }
    EXPECT_EQ(sim.defaultInput(), std::nullopt);

    // Trace: the first default, the accepted change, the user's choice, then one fallback per
    // removal, ending in none; the repeated and failed setDefaultInput calls added nothing.
    EXPECT_THAT(announced,
        ElementsAre("MacBook Pro Microphone", "Vendrel Remote Mic", "USB Microphone", "MacBook Pro Microphone",
            "Aggregate Device", "Vendrel Remote Mic", "BlackHole 2ch", "none"));
    // The history holds the same sequence as ids, with noDevice standing for the state with no
    // input.
    EXPECT_THAT(sim.defaultInputHistory(),
        ElementsAre(ids.builtInMicrophone, ids.vendrelRemoteMic, ids.usbMicrophone, ids.builtInMicrophone,
            ids.aggregateDevice, ids.vendrelRemoteMic, ids.blackHole2ch, SimAudioSystem::noDevice));
}

// ---- Processes

TEST(SimAudioSystem, RecordingsAreOtherProcessesThatRecordUnlessTheSystemDoesNotTell)
{
    SimAudioSystem sim;
    const auto ids = sim.addStandardDevices();
    EXPECT_TRUE(sim.hasProcess(SimAudioSystem::applicationProcessId));
    EXPECT_EQ(sim.recordings(), std::vector<AudioRecording>{});

    // Even while recording, this application's own process is left out of recordings().
    sim.setRecording(SimAudioSystem::applicationProcessId, true);
    EXPECT_EQ(sim.recordings(), std::vector<AudioRecording>{}) << "this application is left out";
    sim.addProcess(777, "com.example.Player");
    sim.userSelectsDefaultInput(ids.vendrelRemoteMic);
    // The simulated recorder process records from the current default input, here the device
    // chosen on the line before.
    sim.setOtherProcessRecording(true);
    EXPECT_EQ(sim.recordings(),
        (std::vector<AudioRecording>{{SimAudioSystem::recorderProcessId, "", uidOf(sim, ids.vendrelRemoteMic)}}))
        << "from the default input";
    sim.setRecording(777, true);
    // The recorder and process 777.
    EXPECT_EQ(sim.recordings()->size(), 2u);

    sim.setReportsRecordings(false);
    // When the system does not report, the result is nullopt rather than an empty list, so callers
    // can tell unknown from nobody.
    EXPECT_EQ(sim.recordings(), std::nullopt);
    sim.setReportsRecordings(true);
    sim.setOtherProcessRecording(false);
    sim.removeProcess(777);
    EXPECT_FALSE(sim.hasProcess(777));
    EXPECT_EQ(sim.recordings(), std::vector<AudioRecording>{});
}

// ---- Playback streams

TEST(SimPlaybackStream, RendersWholeBuffersAtTheDeviceRateInVirtualTime)
{
    ManualMainQueue queue;
    // With a queue, the system takes its time from it and runs its render timer on it.
    SimAudioSystem sim(&queue);
    const auto ids = sim.addStandardDevices();
    // Half a second passes before the stream starts: 0.5 × 48000 = 24000 silent frames precede it
    // in the record.
    queue.advance(0.5);
    Source source;
    auto stream = startedStream(sim, ids.vendrelRemoteMic, source);
    EXPECT_EQ(sim.runningPlaybackStreams(), 1u);

    queue.advance(0.1);
    // Only whole buffers render: 4800 / 512 = 9.375, so nine calls and 4608 frames, with the
    // remainder left for a later tick.
    EXPECT_EQ(source.calls, 9) << "4800 frames due: nine buffers of 512";
    const std::vector<float> left = sim.loopbackInput(ids.vendrelRemoteMic, 0);
    const std::vector<float> right = sim.loopbackInput(ids.vendrelRemoteMic, 1);
    // 24000 silent frames plus 4608 rendered ones give 28608.
    ASSERT_EQ(left.size(), 24000u + 9 * 512);
    EXPECT_EQ(left[23999], 0.0f) << "silence before the stream started at 0.5 s";
    for (size_t frame = 24000; frame < left.size(); ++frame) {
        // Frame 24000 holds 0 because the source's counter starts with the stream's first frame.
        ASSERT_EQ(left[frame], float(frame - 24000)) << "frames land at their place in time";
        ASSERT_EQ(right[frame], -float(frame - 24000));
    }
    // On a loopback device, what was played and what the input hears are the same samples.
    EXPECT_EQ(sim.playedOutput(ids.vendrelRemoteMic), left);
}

TEST(SimPlaybackStream, FramesCountFromTheSystemsStartNotFromTheClocksOrigin)
{
    // A real clock reads hours since the machine booted; frames counted from there would make
    // the record of what was played gigabytes long.
    ManualMainQueue queue;
    // Five hours pass on the clock before the system is made.
    queue.advance(5 * 3600.0);
    SimAudioSystem sim(&queue);
    const auto ids = sim.addStandardDevices();
    queue.advance(0.5);
    Source source;
    source.offset = 1;
    // An offset of 1 makes the first rendered frame nonzero, so it cannot be mistaken for the
    // silence before it.
    auto stream = startedStream(sim, ids.vendrelRemoteMic, source);
    queue.advance(0.1);
    EXPECT_EQ(source.calls, 9);
    const std::vector<float> left = sim.loopbackInput(ids.vendrelRemoteMic, 0);
    ASSERT_EQ(left.size(), 24000u + 9 * 512);
    EXPECT_EQ(left[23999], 0.0f);
    EXPECT_EQ(left[24000], 1.0f) << "the first frame plays half a second after the system was made";
}

TEST(SimPlaybackStream, WithoutKeepingPlayedAudioOnlyTheFrameCountGrows)
{
    ManualMainQueue queue;
    SimAudioSystem sim(&queue);
    // With this off, the played record keeps only its length.
    sim.setKeepsPlayedAudio(false);
    const auto ids = sim.addStandardDevices();
    Source source;
    auto stream = startedStream(sim, ids.vendrelRemoteMic, source);
    queue.advance(0.1);
    EXPECT_EQ(source.calls, 9);
    // What was played reads as silence of the length rendered.
    const std::vector<float> left = sim.loopbackInput(ids.vendrelRemoteMic, 0);
    // With no wait before the stream starts, only the 9 × 512 rendered frames appear.
    ASSERT_EQ(left.size(), 9u * 512);
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float s) { return s == 0.0f; }));
}

TEST(SimPlaybackStream, StopPlaysWhatIsDueAndEndsRendering)
{
    ManualMainQueue queue;
    SimAudioSystem sim(&queue);
    const auto ids = sim.addStandardDevices();
    Source source;
    auto stream = startedStream(sim, ids.builtInSpeakers, source);
    // 0.0225 × 48000 = 1080 frames due: two whole buffers (1024 frames) render and 56 frames are
    // left over.
    queue.advance(0.0225); // 1080 frames due, two buffers rendered by the timer
    EXPECT_EQ(source.calls, 2);
    // Stopping renders nothing more: the count stays at two, and the played record stays at 1024
    // frames.
    stream->stop();
    EXPECT_FALSE(stream->isRunning());
    EXPECT_EQ(source.calls, 2);
    queue.advance(1.0);
    EXPECT_EQ(source.calls, 2);
    EXPECT_EQ(sim.runningPlaybackStreams(), 0u);
    // An idle queue shows that stop removed the render timer.
    EXPECT_TRUE(queue.idle()) << "no render timer left";
    EXPECT_EQ(sim.playedOutput(ids.builtInSpeakers).size(), 1024u);
    EXPECT_EQ(sim.loopbackInput(ids.builtInSpeakers), std::vector<float>{}) << "speakers do not loop back";
}

TEST(SimPlaybackStream, EveryCallIsLoggedOnceAndClosingARunningStreamStopsIt)
{
    ManualMainQueue queue;
    SimAudioSystem sim(&queue);
    const auto ids = sim.addStandardDevices();
    Source source;
    auto stream = startedStream(sim, ids.vendrelRemoteMic, source);
    EXPECT_TRUE(stream->start()); // already running: nothing more
    EXPECT_EQ(stream->output(), uidOf(sim, ids.vendrelRemoteMic));
    queue.advance(0.1);
    stream->stop();
    // A second stop on a stopped stream is not logged again; the list below has one stop per
    // stream.
    stream->stop();
    // The same Source renders for both streams; other is destroyed while running, so its log shows
    // a stop before its close.
    auto other = startedStream(sim, ids.builtInSpeakers, source);
    other.reset();
    stream.reset();
    EXPECT_EQ(sim.playbackCalls(),
        (Strings{"open(Vendrel Remote Mic,48000,2ch)", "start", "stop", "open(MacBook Pro Speakers,48000,2ch)", "start",
            "stop", "close", "close"}));
    // Every stream was closed, so none is left open.
    EXPECT_EQ(sim.livePlaybackStreams(), 0u);
}

TEST(SimPlaybackStream, PumpDrivesStreamsWithoutAQueue)
{
    SimAudioSystem sim;
    // Buffers of 100 frames keep the counts simple: 0.01 × 48000 = 480 frames due, four whole
    // buffers, 400 frames.
    sim.setIoBufferFrames(100);
    const auto blackHole = sim.addDevice(SimAudioDevice::blackHole2ch());
    Source source;
    auto stream = startedStream(sim, blackHole, source);
    sim.pump(0.01);
    EXPECT_EQ(sim.loopbackInput(blackHole).size(), 400u);
    sim.pump(0.005); // time never runs backwards
    // By 0.02 s, 960 frames are due in all; nine buffers, 900 frames, have rendered.
    sim.pump(0.02);
    EXPECT_EQ(sim.loopbackInput(blackHole).size(), 900u);
    // now() reads the latest pumped time, not the earlier 0.005.
    EXPECT_EQ(sim.now(), 0.02);
}

TEST(SimPlaybackStream, StreamsPlayingIntoOneDeviceAreMixed)
{
    SimAudioSystem sim;
    sim.setIoBufferFrames(64);
    const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    Source first, second;
    second.offset = 1000;
    auto a = startedStream(sim, vendrel, first);
    auto b = startedStream(sim, vendrel, second);
    // Exactly one 64-frame buffer at 48000 frames a second.
    sim.pump(64 / 48000.0);
    const std::vector<float> heard = sim.loopbackInput(vendrel);
    ASSERT_EQ(heard.size(), 64u);
    // Streams are summed: frame 10 is 10 from the first source plus 1010 from the second.
    EXPECT_EQ(heard[10], 1020.0f);
}

TEST(SimPlaybackStream, UnwrittenFramesAreVisibleAndNoCallbackIsSilence)
{
    SimAudioSystem sim;
    sim.setIoBufferFrames(64);
    const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    const auto blackHole = sim.addDevice(SimAudioDevice::blackHole2ch());
    Source lazy;
    lazy.writes = false;
    auto stream = startedStream(sim, vendrel, lazy);
    // A null render callback is accepted, and the stream plays silence.
    auto silent = sim.openPlayback(uidOf(sim, blackHole), {48000, 1}, nullptr);
    ASSERT_NE(silent, nullptr);
    ASSERT_TRUE(silent->start());
    sim.pump(0.01);
    // Frames the callback left unwritten come out as NaN, so a test can tell them apart from
    // silence.
    EXPECT_TRUE(std::isnan(sim.loopbackInput(vendrel)[0]));
    const std::vector<float> quiet = sim.loopbackInput(blackHole);
    EXPECT_EQ(quiet, std::vector<float>(quiet.size(), 0.0f));
    EXPECT_FALSE(quiet.empty());
}

TEST(SimPlaybackStream, OpensOnlyWhatItCanPlayAndFailsWhereItIsTold)
{
    SimAudioSystem sim;
    const auto ids = sim.addStandardDevices();
    // A NaN rate must be rejected like any rate the device cannot play.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string what;
        std::string output;
        PlaybackFormat format;
    };
    const std::vector<Case> cases{
        {"no such device", "no-such-device", {48000, 2}},
        {"an input has no output to play into", uidOf(sim, ids.usbMicrophone), {44100, 2}},
        {"six channels", uidOf(sim, ids.vendrelRemoteMic), {48000, 6}},
        {"no channels", uidOf(sim, ids.vendrelRemoteMic), {48000, 0}},
        {"no rate conversion", uidOf(sim, ids.vendrelRemoteMic), {44100, 2}},
        {"no rate", uidOf(sim, ids.vendrelRemoteMic), {nan, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each rejected open returns null and is logged with the suffix " -> failed", the last 10
        // characters of the entry.
        EXPECT_EQ(sim.openPlayback(c.output, c.format, nullptr), nullptr);
        EXPECT_EQ(sim.playbackCalls().back().substr(sim.playbackCalls().back().size() - 10), " -> failed");
    }
    EXPECT_EQ(sim.livePlaybackStreams(), 0u);

    // An injected open failure fails even a request that would otherwise succeed.
    sim.failPlaybackCall(SimPlaybackCall::open, true);
    EXPECT_EQ(sim.openPlayback(uidOf(sim, ids.vendrelRemoteMic), {48000, 2}, nullptr), nullptr);
    sim.failPlaybackCall(SimPlaybackCall::open, false);
    // An injected start failure leaves the stream open but stopped, and start works again once the
    // failure is cleared.
    sim.failPlaybackCall(SimPlaybackCall::start, true);
    auto stream = sim.openPlayback(uidOf(sim, ids.vendrelRemoteMic), {48000, 2}, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(stream->start());
    EXPECT_FALSE(stream->isRunning());
    sim.failPlaybackCall(SimPlaybackCall::start, false);
    EXPECT_TRUE(stream->start()) << "works again";
    EXPECT_THAT(std::vector<std::string>(sim.playbackCalls().end() - 4, sim.playbackCalls().end()),
        ElementsAre("open(Vendrel Remote Mic,48000,2ch) -> failed", "open(Vendrel Remote Mic,48000,2ch)",
            "start -> failed", "start"));
}

TEST(SimPlaybackStream, OutlivingTheSystemFailsSafely)
{
    // Declared outside the block, so the stream outlives the system and the queue destroyed at its
    // end.
    std::unique_ptr<PlaybackStream> stream;
    Source source;
    {
        ManualMainQueue queue;
        SimAudioSystem sim(&queue);
        const auto vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
        stream = startedStream(sim, vendrel, source);
    }
    // With the system gone, the stream reports not running, stop does nothing, start returns
    // false, and the stream can still be destroyed.
    EXPECT_FALSE(stream->isRunning());
    stream->stop();
    EXPECT_FALSE(stream->start());
    stream.reset();
}

TEST(SimPlaybackStream, AnUnpluggedDeviceStopsHearingTheStream)
{
    SimAudioSystem sim;
    const auto blackHole = sim.addDevice(SimAudioDevice::blackHole2ch());
    Source source;
    auto stream = startedStream(sim, blackHole, source);
    sim.pump(0.01);
    const int calls = source.calls;
    // Removing the device ends rendering for its stream, so further pumping makes no more calls.
    sim.removeDevice(blackHole);
    sim.pump(0.1);
    EXPECT_EQ(source.calls, calls);
    // Stopping a stream whose device is gone is still allowed.
    stream->stop();
}
