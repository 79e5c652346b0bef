#include "platform/sim/SimAudioSystem.h"

#include "core/ManualMainQueue.h"
#include "platform/sim/SimAudioOutputUnit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <cmath>
#include <cstring>

using namespace tovaro;
using namespace tovaro::coreaudio;
using testing::ElementsAre;

namespace {

AudioObjectPropertyAddress global(AudioObjectPropertySelector selector)
{
    return {selector, kAudioObjectPropertyScopeGlobal, kAudioObjectPropertyElementMain};
}

template <typename T>
std::optional<T> read(const SimAudioSystem& sim, AudioObjectID object, AudioObjectPropertyAddress address)
{
    auto data = sim.propertyData(object, address, sizeof(T));
    if (!data || data->size() != sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, data->data(), sizeof(T));
    return value;
}

std::vector<AudioObjectID> readIds(const SimAudioSystem& sim, AudioObjectID object, AudioObjectPropertyAddress address)
{
    const auto size = sim.propertyDataSize(object, address).value_or(0);
    const auto data = sim.propertyData(object, address, size).value_or(std::vector<uint8_t>{});
    std::vector<AudioObjectID> ids(data.size() / sizeof(AudioObjectID));
    if (!ids.empty()) std::memcpy(ids.data(), data.data(), ids.size() * sizeof(AudioObjectID));
    return ids;
}

OSStatus setId(SimAudioSystem& sim, AudioObjectPropertySelector selector, AudioObjectID id)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &id, 4);
    return sim.setPropertyData(kAudioObjectSystemObject, global(selector), bytes);
}

AudioStreamBasicDescription floatFormat(double rate, uint32_t channels = 2, bool nonInterleaved = true)
{
    AudioStreamBasicDescription f;
    f.mSampleRate = rate;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags
        = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | (nonInterleaved ? kAudioFormatFlagIsNonInterleaved : 0);
    f.mBytesPerPacket = f.mBytesPerFrame = nonInterleaved ? 4 : 4 * channels;
    f.mFramesPerPacket = 1;
    f.mChannelsPerFrame = channels;
    f.mBitsPerChannel = 32;
    return f;
}

// A render callback that writes its sample time (plus an offset) to the left channel and the
// negated value to the right, so tests see where each frame went.
struct Source {
    float offset = 0;
    bool writes = true;
    std::atomic<int> calls{0};
};

OSStatus sampleTimeSource(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp* time, uint32_t,
    uint32_t frames, AudioBufferList* list)
{
    auto* source = static_cast<Source*>(refCon);
    source->calls.fetch_add(1, std::memory_order_relaxed);
    if (!source->writes) return noErr;
    for (uint32_t i = 0; i < frames; ++i) {
        const float value = source->offset + float(time->mSampleTime) + float(i);
        static_cast<float*>(list->mBuffers[0].mData)[i] = value;
        if (list->mNumberBuffers > 1) static_cast<float*>(list->mBuffers[1].mData)[i] = -value;
    }
    return noErr;
}

std::unique_ptr<AudioOutputUnit> startedUnit(
    SimAudioSystem& sim, AudioObjectID device, Source& source, double rate = 48000)
{
    auto unit = sim.newOutputUnit({kAudioUnitType_Output, kAudioUnitSubType_HALOutput, kAudioUnitManufacturer_Apple});
    EXPECT_EQ(unit->setCurrentDevice(device), noErr);
    EXPECT_EQ(unit->setStreamFormat(kAudioUnitScope_Input, 0, floatFormat(rate)), noErr);
    EXPECT_EQ(unit->setRenderCallback(kAudioUnitScope_Input, 0, &sampleTimeSource, &source), noErr);
    EXPECT_EQ(unit->initialize(), noErr);
    EXPECT_EQ(unit->start(), noErr);
    return unit;
}

} // namespace

// ---- Devices and properties

TEST(SimAudioSystem, AnswersDevicePropertiesLikeCoreAudio)
{
    SimAudioSystem sim;
    const auto ids = sim.addStandardDevices();
    EXPECT_EQ(readIds(sim, kAudioObjectSystemObject, global(kAudioHardwarePropertyDevices)),
        (std::vector<AudioObjectID>{ids.builtInMicrophone, ids.builtInSpeakers, ids.usbMicrophone, ids.aggregateDevice,
            ids.vendrelRemoteMic, ids.blackHole2ch}));
    EXPECT_EQ(read<AudioObjectID>(sim, kAudioObjectSystemObject, global(kAudioHardwarePropertyDefaultInputDevice)),
        ids.builtInMicrophone);
    EXPECT_EQ(read<AudioObjectID>(sim, kAudioObjectSystemObject, global(kAudioHardwarePropertyDefaultOutputDevice)),
        ids.builtInSpeakers);

    const AudioObjectID vendrel = ids.vendrelRemoteMic;
    EXPECT_EQ(sim.stringProperty(vendrel, global(kAudioObjectPropertyName)), "Vendrel Remote Mic");
    EXPECT_EQ(
        sim.stringProperty(vendrel, global(kAudioDevicePropertyDeviceUID)), "com.vendrel.audio.virtual-mic.device");
    EXPECT_EQ(sim.propertyDataSize(vendrel, global(kAudioObjectPropertyName)), sizeof(void*));
    EXPECT_EQ(sim.propertyData(vendrel, global(kAudioObjectPropertyName), 64), std::nullopt)
        << "strings travel only as strings";
    EXPECT_EQ(
        read<uint32_t>(sim, vendrel, global(kAudioDevicePropertyTransportType)), kAudioDeviceTransportTypeVirtual);
    EXPECT_EQ(read<uint32_t>(sim, ids.usbMicrophone, global(kAudioDevicePropertyTransportType)),
        kAudioDeviceTransportTypeUSB);
    EXPECT_EQ(read<double>(sim, ids.usbMicrophone, global(kAudioDevicePropertyNominalSampleRate)), 44100.0);

    const auto streams = [&](AudioObjectID device, AudioObjectPropertyScope scope) {
        return sim.propertyDataSize(device, {kAudioDevicePropertyStreams, scope, kAudioObjectPropertyElementMain});
    };
    EXPECT_EQ(streams(ids.builtInMicrophone, kAudioObjectPropertyScopeInput), 4u);
    EXPECT_EQ(streams(ids.builtInMicrophone, kAudioObjectPropertyScopeOutput), 0u);
    EXPECT_EQ(streams(ids.builtInSpeakers, kAudioObjectPropertyScopeInput), 0u);
    EXPECT_EQ(streams(vendrel, kAudioObjectPropertyScopeOutput), 4u);
    EXPECT_EQ(streams(vendrel, kAudioObjectPropertyScopeGlobal), 8u);

    EXPECT_EQ(
        sim.propertyDataSize(vendrel, {kAudioObjectPropertyName, kAudioObjectPropertyScopeGlobal, 3}), std::nullopt)
        << "only the main element";
    EXPECT_EQ(sim.propertyDataSize(4711, global(kAudioObjectPropertyName)), std::nullopt);
    EXPECT_EQ(sim.propertyDataSize(vendrel, global(kAudioProcessPropertyPID)), std::nullopt);
}

TEST(SimAudioSystem, NominalRateIsSettableThroughThePort)
{
    SimAudioSystem sim;
    const AudioObjectID vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    const auto setRate = [&](double rate) {
        uint8_t bytes[8];
        std::memcpy(bytes, &rate, 8);
        return sim.setPropertyData(vendrel, global(kAudioDevicePropertyNominalSampleRate), bytes);
    };
    EXPECT_EQ(setRate(96000), noErr);
    EXPECT_EQ(sim.device(vendrel)->nominalSampleRate, 96000);
    EXPECT_EQ(setRate(-1), kAudioHardwareIllegalOperationError);
    EXPECT_EQ(sim.setPropertyData(vendrel, global(kAudioObjectPropertyName), {}), kAudioHardwareIllegalOperationError);
    EXPECT_EQ(sim.device(vendrel)->nominalSampleRate, 96000);
}

// ---- Default input

TEST(SimAudioSystem, DefaultInputChangesAreCheckedAnnouncedAndRecorded)
{
    SimAudioSystem sim;
    std::vector<std::pair<AudioObjectID, std::string>> announced;
    sim.onDefaultInputChanged = [&](AudioObjectID id, const std::string& name) { announced.emplace_back(id, name); };
    const auto ids = sim.addStandardDevices();

    EXPECT_EQ(setId(sim, kAudioHardwarePropertyDefaultInputDevice, ids.vendrelRemoteMic), noErr);
    EXPECT_EQ(setId(sim, kAudioHardwarePropertyDefaultInputDevice, ids.vendrelRemoteMic), noErr);
    EXPECT_EQ(
        setId(sim, kAudioHardwarePropertyDefaultInputDevice, ids.builtInSpeakers), kAudioHardwareIllegalOperationError);
    EXPECT_EQ(setId(sim, kAudioHardwarePropertyDefaultInputDevice, 4711), kAudioHardwareBadObjectError);
    EXPECT_EQ(sim.setPropertyData(kAudioObjectSystemObject, global(kAudioHardwarePropertyDefaultInputDevice),
                  std::vector<uint8_t>{1, 2}),
        kAudioHardwareBadPropertySizeError);
    sim.failDefaultInputChanges(kAudioHardwareUnspecifiedError);
    EXPECT_EQ(setId(sim, kAudioHardwarePropertyDefaultInputDevice, ids.usbMicrophone), kAudioHardwareUnspecifiedError);
    sim.failDefaultInputChanges(noErr);

    sim.userSelectsDefaultInput(ids.usbMicrophone);
    EXPECT_EQ(sim.defaultInputName(), "USB Microphone");
    sim.removeDevice(ids.usbMicrophone);
    EXPECT_EQ(sim.defaultInputDevice(), ids.builtInMicrophone) << "unplugged: the first remaining input";

    EXPECT_THAT(announced,
        ElementsAre(std::pair(ids.builtInMicrophone, std::string("MacBook Pro Microphone")),
            std::pair(ids.vendrelRemoteMic, std::string("Vendrel Remote Mic")),
            std::pair(ids.usbMicrophone, std::string("USB Microphone")),
            std::pair(ids.builtInMicrophone, std::string("MacBook Pro Microphone"))));
    EXPECT_THAT(sim.defaultInputHistory(),
        ElementsAre(ids.builtInMicrophone, ids.vendrelRemoteMic, ids.usbMicrophone, ids.builtInMicrophone));
}

// ---- Processes

TEST(SimAudioSystem, ProcessObjectsExistFromMacOS14Point2)
{
    SimAudioSystem sim;
    const AudioObjectID own = *sim.processObject(SimAudioSystem::applicationProcessId);
    sim.setOtherProcessRecording(true);
    const AudioObjectID recorder = *sim.processObject(SimAudioSystem::recorderProcessId);
    EXPECT_EQ(readIds(sim, kAudioObjectSystemObject, global(kAudioHardwarePropertyProcessObjectList)),
        (std::vector<AudioObjectID>{own, recorder}));
    EXPECT_EQ(read<int32_t>(sim, recorder, global(kAudioProcessPropertyPID)), SimAudioSystem::recorderProcessId);
    EXPECT_EQ(read<uint32_t>(sim, recorder, global(kAudioProcessPropertyIsRunningInput)), 1u);
    EXPECT_EQ(read<uint32_t>(sim, own, global(kAudioProcessPropertyIsRunningInput)), 0u);
    sim.setOtherProcessRecording(false);
    EXPECT_EQ(read<uint32_t>(sim, recorder, global(kAudioProcessPropertyIsRunningInput)), 0u);

    sim.setOperatingSystemVersion({14, 1, 0});
    EXPECT_EQ(
        sim.propertyDataSize(kAudioObjectSystemObject, global(kAudioHardwarePropertyProcessObjectList)), std::nullopt);
    sim.setOperatingSystemVersion({14, 2, 0});
    sim.removeProcess(SimAudioSystem::recorderProcessId);
    EXPECT_EQ(readIds(sim, kAudioObjectSystemObject, global(kAudioHardwarePropertyProcessObjectList)),
        std::vector<AudioObjectID>{own});
}

// ---- Output units

TEST(SimAudioOutputUnit, RendersWholeBuffersAtTheDeviceRateInVirtualTime)
{
    ManualMainQueue queue;
    SimAudioSystem sim(&queue);
    const auto ids = sim.addStandardDevices();
    queue.advance(0.5);
    Source source;
    auto unit = startedUnit(sim, ids.vendrelRemoteMic, source);
    EXPECT_EQ(sim.runningOutputUnits(), 1u);

    queue.advance(0.1);
    EXPECT_EQ(source.calls, 9) << "4800 frames due: nine buffers of 512";
    const std::vector<float> left = sim.loopbackInput(ids.vendrelRemoteMic, 0);
    const std::vector<float> right = sim.loopbackInput(ids.vendrelRemoteMic, 1);
    ASSERT_EQ(left.size(), 24000u + 9 * 512);
    EXPECT_EQ(left[23999], 0.0f) << "silence before the unit started at 0.5 s";
    for (size_t frame = 24000; frame < left.size(); ++frame) {
        ASSERT_EQ(left[frame], float(frame)) << "time stamps count device frames";
        ASSERT_EQ(right[frame], -float(frame));
    }
    EXPECT_EQ(sim.playedOutput(ids.vendrelRemoteMic), left);
}

TEST(SimAudioOutputUnit, FramesCountFromTheSystemsStartNotFromTheClocksOrigin)
{
    // A real clock reads hours since the machine booted; frames counted from there would make
    // the record of what was played gigabytes long.
    ManualMainQueue queue;
    queue.advance(5 * 3600.0);
    SimAudioSystem sim(&queue);
    const auto ids = sim.addStandardDevices();
    queue.advance(0.5);
    Source source;
    auto unit = startedUnit(sim, ids.vendrelRemoteMic, source);
    queue.advance(0.1);
    EXPECT_EQ(source.calls, 9);
    const std::vector<float> left = sim.loopbackInput(ids.vendrelRemoteMic, 0);
    ASSERT_EQ(left.size(), 24000u + 9 * 512);
    EXPECT_EQ(left[24000], 24000.0f) << "time stamps count frames since the system was made";
}

TEST(SimAudioOutputUnit, WithoutKeepingPlayedAudioOnlyTheFrameCountGrows)
{
    ManualMainQueue queue;
    SimAudioSystem sim(&queue);
    sim.setKeepsPlayedAudio(false);
    const auto ids = sim.addStandardDevices();
    Source source;
    auto unit = startedUnit(sim, ids.vendrelRemoteMic, source);
    queue.advance(0.1);
    EXPECT_EQ(source.calls, 9);
    // What was played reads as silence of the length rendered.
    const std::vector<float> left = sim.loopbackInput(ids.vendrelRemoteMic, 0);
    ASSERT_EQ(left.size(), 9u * 512);
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float s) { return s == 0.0f; }));
}

TEST(SimAudioOutputUnit, StopPlaysWhatIsDueAndEndsRendering)
{
    ManualMainQueue queue;
    SimAudioSystem sim(&queue);
    const auto ids = sim.addStandardDevices();
    Source source;
    auto unit = startedUnit(sim, ids.builtInSpeakers, source);
    queue.advance(0.0225); // 1080 frames due, two buffers rendered by the timer
    EXPECT_EQ(source.calls, 2);
    EXPECT_EQ(unit->stop(), noErr);
    EXPECT_EQ(source.calls, 2);
    queue.advance(1.0);
    EXPECT_EQ(source.calls, 2);
    EXPECT_EQ(sim.runningOutputUnits(), 0u);
    EXPECT_TRUE(queue.idle()) << "no render timer left";
    EXPECT_EQ(sim.playedOutput(ids.builtInSpeakers).size(), 1024u);
    EXPECT_EQ(sim.loopbackInput(ids.builtInSpeakers), std::vector<float>{}) << "speakers do not loop back";
}

TEST(SimAudioOutputUnit, StartsAndStopsAreAnnouncedOnce)
{
    ManualMainQueue queue;
    SimAudioSystem sim(&queue);
    const auto ids = sim.addStandardDevices();
    std::vector<std::string> seen;
    sim.onOutputUnitRunningChanged = [&](AudioObjectID device, bool running) {
        seen.push_back(sim.device(device)->name + (running ? " on" : " off"));
    };
    Source source;
    auto unit = startedUnit(sim, ids.vendrelRemoteMic, source);
    EXPECT_EQ(unit->start(), noErr); // already running: no second announcement
    queue.advance(0.1);
    EXPECT_EQ(unit->stop(), noErr);
    EXPECT_EQ(unit->stop(), noErr);
    auto other = startedUnit(sim, ids.builtInSpeakers, source);
    other.reset(); // disposing a running unit stops it
    EXPECT_EQ(seen,
        (std::vector<std::string>{
            "Vendrel Remote Mic on", "Vendrel Remote Mic off", "MacBook Pro Speakers on", "MacBook Pro Speakers off"}));
}

TEST(SimAudioOutputUnit, PumpDrivesUnitsWithoutAQueue)
{
    SimAudioSystem sim;
    sim.setIoBufferFrames(100);
    const AudioObjectID blackHole = sim.addDevice(SimAudioDevice::blackHole2ch());
    Source source;
    auto unit = startedUnit(sim, blackHole, source);
    sim.pump(0.01);
    EXPECT_EQ(sim.loopbackInput(blackHole).size(), 400u);
    sim.pump(0.005); // time never runs backwards
    sim.pump(0.02);
    EXPECT_EQ(sim.loopbackInput(blackHole).size(), 900u);
    EXPECT_EQ(sim.now(), 0.02);
}

TEST(SimAudioOutputUnit, UnitsPlayingIntoOneDeviceAreMixed)
{
    SimAudioSystem sim;
    sim.setIoBufferFrames(64);
    const AudioObjectID vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    Source first, second;
    second.offset = 1000;
    auto a = startedUnit(sim, vendrel, first);
    auto b = startedUnit(sim, vendrel, second);
    sim.pump(64 / 48000.0);
    const std::vector<float> heard = sim.loopbackInput(vendrel);
    ASSERT_EQ(heard.size(), 64u);
    EXPECT_EQ(heard[10], 1020.0f);
}

TEST(SimAudioOutputUnit, UnwrittenFramesAreVisibleAndNoCallbackIsSilence)
{
    SimAudioSystem sim;
    sim.setIoBufferFrames(64);
    const AudioObjectID vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    const AudioObjectID blackHole = sim.addDevice(SimAudioDevice::blackHole2ch());
    Source lazy;
    lazy.writes = false;
    auto unit = startedUnit(sim, vendrel, lazy);
    auto silent = sim.newOutputUnit({kAudioUnitType_Output, kAudioUnitSubType_HALOutput, kAudioUnitManufacturer_Apple});
    ASSERT_EQ(silent->setCurrentDevice(blackHole), noErr);
    ASSERT_EQ(silent->initialize(), noErr);
    ASSERT_EQ(silent->start(), noErr);
    sim.pump(0.01);
    EXPECT_TRUE(std::isnan(sim.loopbackInput(vendrel)[0]));
    const std::vector<float> quiet = sim.loopbackInput(blackHole);
    EXPECT_EQ(quiet, std::vector<float>(quiet.size(), 0.0f));
    EXPECT_FALSE(quiet.empty());
}

TEST(SimAudioOutputUnit, ChecksItsConfigurationLikeTheHalUnit)
{
    SimAudioSystem sim;
    const auto ids = sim.addStandardDevices();
    const AudioComponentDescription hal{
        kAudioUnitType_Output, kAudioUnitSubType_HALOutput, kAudioUnitManufacturer_Apple};
    EXPECT_EQ(sim.newOutputUnit({kAudioUnitType_Output, fourCharCode("vpio"), kAudioUnitManufacturer_Apple}), nullptr);

    auto unit = sim.newOutputUnit(hal);
    EXPECT_EQ(unit->start(), kAudioUnitErr_Uninitialized);
    EXPECT_EQ(unit->setEnableIO(kAudioUnitScope_Output, 1, true), kAudioUnitErr_InvalidElement);
    EXPECT_EQ(unit->setCurrentDevice(4711), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(unit->setStreamFormat(kAudioUnitScope_Output, 0, floatFormat(48000)), kAudioUnitErr_InvalidScope);
    EXPECT_EQ(unit->setStreamFormat(kAudioUnitScope_Input, 0, floatFormat(48000, 2, false)),
        kAudioUnitErr_FormatNotSupported);
    EXPECT_EQ(unit->setStreamFormat(kAudioUnitScope_Input, 0, floatFormat(48000, 6)), kAudioUnitErr_FormatNotSupported);

    ASSERT_EQ(unit->setCurrentDevice(ids.usbMicrophone), noErr);
    EXPECT_EQ(unit->initialize(), kAudioUnitErr_FailedInitialization) << "no output stream";
    ASSERT_EQ(unit->setCurrentDevice(ids.vendrelRemoteMic), noErr);
    ASSERT_EQ(unit->setStreamFormat(kAudioUnitScope_Input, 0, floatFormat(44100)), noErr);
    EXPECT_EQ(unit->initialize(), kAudioUnitErr_FormatNotSupported) << "no rate conversion";
    ASSERT_EQ(unit->setStreamFormat(kAudioUnitScope_Input, 0, floatFormat(48000)), noErr);
    ASSERT_EQ(unit->initialize(), noErr);
    EXPECT_EQ(unit->setCurrentDevice(ids.blackHole2ch), kAudioUnitErr_Initialized);

    auto defaultOutput = sim.newOutputUnit(hal);
    ASSERT_EQ(defaultOutput->initialize(), noErr);
    ASSERT_EQ(defaultOutput->start(), noErr);
    EXPECT_EQ(static_cast<SimAudioOutputUnit*>(defaultOutput.get())->device(), ids.builtInSpeakers);
}

TEST(SimAudioOutputUnit, OutlivingTheSystemFailsSafely)
{
    std::unique_ptr<AudioOutputUnit> unit;
    Source source;
    {
        ManualMainQueue queue;
        SimAudioSystem sim(&queue);
        const AudioObjectID vendrel = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
        unit = startedUnit(sim, vendrel, source);
    }
    EXPECT_EQ(unit->stop(), kAudioHardwareBadObjectError);
    EXPECT_EQ(unit->start(), kAudioHardwareBadObjectError);
    unit.reset();
}

TEST(SimAudioOutputUnit, AnUnpluggedDeviceStopsHearingTheUnit)
{
    SimAudioSystem sim;
    const AudioObjectID blackHole = sim.addDevice(SimAudioDevice::blackHole2ch());
    Source source;
    auto unit = startedUnit(sim, blackHole, source);
    sim.pump(0.01);
    const int calls = source.calls;
    sim.removeDevice(blackHole);
    sim.pump(0.1);
    EXPECT_EQ(source.calls, calls);
    EXPECT_EQ(unit->stop(), noErr);
}
