/*
 * Drives the driver's configuration paths through PlugInHarness and its FakeHost. Setting a rate
 * or a format only asks the host for a change. The rate, the streams, the ring and the clock move
 * only when performChange runs. The tests check which change actions are requested, which status
 * is returned, which property notifications reach the host and in what order, and how stream
 * activity affects the cached input read. Each test builds a fresh harness, which starts at 48000
 * Hz.
 */
#include "support/PlugInHarness.h"
#include "support/TestSignal.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tovaro::test;

namespace {

// Object IDs the driver is expected to use for the device and its input and output streams.
constexpr AudioObjectID kDevice = 2;
constexpr AudioObjectID kInput = 3;
constexpr AudioObjectID kOutput = 4;

// Builds packed, interleaved 32-bit float stereo PCM with one frame per packet and 8 bytes per
// frame (2 channels of 4 bytes); only the rate varies.
AudioStreamBasicDescription floatStereo(Float64 rate)
{
    return {rate, kAudioFormatLinearPCM, kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked, 8, 1, 8, 2, 32, 0};
}

// Collects, in order, the action of each change request the host has received, and checks that
// every request names the device and carries no info pointer.
std::vector<UInt64> requestedActions(const FakeHost& host)
{
    std::vector<UInt64> actions;
    for (const auto& request : host.changeRequests()) {
        EXPECT_EQ(request.device, kDevice);
        EXPECT_EQ(request.info, nullptr);
        actions.push_back(request.action);
    }
    return actions;
}

} // namespace

TEST(ConfigurationChange, SettingTheRateRequestsAChangeToTheNearestOfferedRate)
{
    struct Case {
        Float64 rate;
        OSStatus status;
        std::vector<UInt64> requests;
    };
    // Offered rates include 16000, 44100, 48000 and 96000, but not 32000. A rate within one hertz
    // of an offered rate counts as that rate, so 15999 asks for 16000, while 96001.5 (1.5 Hz off)
    // is refused. Zero, negative and non-finite rates are refused too.
    const Case cases[] = {
        {44100.4, kAudioHardwareNoError, {44100}},
        {43099.5, kAudioDeviceUnsupportedFormatError, {}},
        {15999.0, kAudioHardwareNoError, {16000}},
        {96001.0, kAudioHardwareNoError, {96000}},
        {96001.5, kAudioDeviceUnsupportedFormatError, {}},
        {32000, kAudioDeviceUnsupportedFormatError, {}},
        {0, kAudioDeviceUnsupportedFormatError, {}},
        {-48000, kAudioDeviceUnsupportedFormatError, {}},
        {std::numeric_limits<Float64>::quiet_NaN(), kAudioDeviceUnsupportedFormatError, {}},
        {std::numeric_limits<Float64>::infinity(), kAudioDeviceUnsupportedFormatError, {}},
        // The current rate, exactly or within a hertz: nothing to ask for.
        {48000, kAudioHardwareNoError, {}},
        {47999.2, kAudioHardwareNoError, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // A fresh harness per case keeps requests and notifications from earlier cases out of the
        // check.
        PlugInHarness harness;
        EXPECT_EQ(harness.setNominalRate(c.rate), c.status);
        EXPECT_EQ(requestedActions(harness.host()), c.requests);
        // The rate itself only changes when the host performs the change.
        EXPECT_EQ(harness.nominalRate(), 48000);
        EXPECT_TRUE(harness.host().notifications().empty());
    }
}

TEST(ConfigurationChange, TheHostsAnswerToARequestIsReturned)
{
    PlugInHarness harness;
    // The host's answer to the request is passed back as the result of setNominalRate, even though
    // the request was still recorded.
    harness.host().setRequestStatus(kAudioHardwareUnspecifiedError);
    EXPECT_EQ(harness.setNominalRate(16000), kAudioHardwareUnspecifiedError);
    EXPECT_EQ(requestedActions(harness.host()), std::vector<UInt64>{16000});
}

TEST(ConfigurationChange, AHostThatCannotScheduleChangesMakesRateChangesIllegal)
{
    PlugInHarness harness;
    // A host built with false cannot schedule changes. With the driver bound to it, a real rate
    // change is illegal, while asking for the current rate succeeds because nothing needs to
    // change.
    FakeHost limited(false);
    ASSERT_EQ(harness.api().Initialize(harness.driver(), limited.ref()), kAudioHardwareNoError);
    EXPECT_EQ(harness.setNominalRate(44100), kAudioHardwareIllegalOperationError);
    EXPECT_EQ(harness.setNominalRate(48000), kAudioHardwareNoError);
    // Re-initializing with the harness's own host leaves the driver bound to that host again.
    ASSERT_EQ(harness.api().Initialize(harness.driver(), harness.host().ref()), kAudioHardwareNoError);
}

TEST(ConfigurationChange, PerformingAChangeSetsTheRateAndNotifiesAfterwards)
{
    PlugInHarness harness;
    ASSERT_EQ(harness.performChange(44100), kAudioHardwareNoError);
    EXPECT_EQ(harness.nominalRate(), 44100);
    auto format = harness.value<AudioStreamBasicDescription>(
        kOutput, PlugInHarness::address(kAudioStreamPropertyVirtualFormat));
    EXPECT_EQ(format.mSampleRate, 44100);

    const auto notes = harness.host().notifications();
    // Three notifications arrive in order: the device's nominal rate first, then the input stream
    // and then the output stream, each with its virtual and physical format.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].object, kDevice);
    EXPECT_EQ(notes[0].addresses,
        std::vector<AudioObjectPropertyAddress>{PlugInHarness::address(kAudioDevicePropertyNominalSampleRate)});
    const std::vector<AudioObjectPropertyAddress> formats = {PlugInHarness::address(kAudioStreamPropertyVirtualFormat),
        PlugInHarness::address(kAudioStreamPropertyPhysicalFormat)};
    EXPECT_EQ(notes[1].object, kInput);
    EXPECT_EQ(notes[1].addresses, formats);
    EXPECT_EQ(notes[2].object, kOutput);
    EXPECT_EQ(notes[2].addresses, formats);
}

TEST(ConfigurationChange, OnlyExactOfferedRatesCanBePerformed)
{
    PlugInHarness harness;
    // An action must equal an offered rate exactly. 44100 plus 2^32 is refused, which shows the
    // 64-bit action is not cut to its low 32 bits before the check.
    for (UInt64 action : {48001ull, 47999ull, 32000ull, 0ull, 44100ull + (1ull << 32)}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(harness.performChange(action), kAudioDeviceUnsupportedFormatError);
        EXPECT_EQ(harness.nominalRate(), 48000);
    }
    EXPECT_TRUE(harness.host().notifications().empty());
}

TEST(ConfigurationChange, ARateChangeEmptiesTheRingAndRestartsTheClock)
{
    PlugInHarness harness;
    ASSERT_EQ(harness.startIO(), kAudioHardwareNoError);
    // The seed read before the change must differ afterwards, which marks the clock as restarted.
    const UInt64 seedBefore = harness.zeroTimeStamp().seed;
    ASSERT_EQ(harness.writeMix(signal(0, 1000)), kAudioHardwareNoError);
    ASSERT_EQ(harness.performChange(96000), kAudioHardwareNoError);
    EXPECT_NE(harness.zeroTimeStamp().seed, seedBefore);
    // The 1000 frames written before the change are dropped, so the first read after it returns
    // only silence.
    EXPECT_EQ(positions(harness.readInput(512, 0)), silence(512));
    // The cursors start again from zero.
    ASSERT_EQ(harness.writeMix(signal(0, 512)), kAudioHardwareNoError);
    EXPECT_EQ(positions(harness.readInput(512, 512)), run(0, 512));
}

TEST(ConfigurationChange, PerformingTheCurrentRateKeepsTheAudio)
{
    PlugInHarness harness;
    ASSERT_EQ(harness.startIO(), kAudioHardwareNoError);
    const UInt64 seed = harness.zeroTimeStamp().seed;
    ASSERT_EQ(harness.writeMix(signal(0, 512)), kAudioHardwareNoError);
    // Performing the rate already in use changes nothing: the seed is the same, and the audio
    // written earlier is still read back.
    EXPECT_EQ(harness.performChange(48000), kAudioHardwareNoError);
    EXPECT_EQ(harness.zeroTimeStamp().seed, seed);
    EXPECT_EQ(positions(harness.readInput(512, 0)), run(0, 512));
}

TEST(ConfigurationChange, SettingAFormatRequestsItsRate)
{
    PlugInHarness harness;
    // Both streams and both format selectors lead to the same rate request. clear() before each
    // round leaves only that round's requests.
    for (AudioObjectID stream : {kInput, kOutput}) {
        for (auto selector : {kAudioStreamPropertyVirtualFormat, kAudioStreamPropertyPhysicalFormat}) {
            harness.host().clear();
            EXPECT_EQ(harness.set(stream, PlugInHarness::address(selector), floatStereo(96000)), kAudioHardwareNoError);
            EXPECT_EQ(requestedActions(harness.host()), std::vector<UInt64>{96000});
        }
    }
    harness.host().clear();
    // A format at the current rate needs no change, so no request is sent.
    EXPECT_EQ(harness.set(kInput, PlugInHarness::address(kAudioStreamPropertyVirtualFormat), floatStereo(48000)),
        kAudioHardwareNoError);
    EXPECT_TRUE(harness.host().changeRequests().empty());
}

TEST(ConfigurationChange, OtherFormatsAreRejected)
{
    PlugInHarness harness;
    // Each variant differs from the accepted format in one way (sample type, channel count,
    // interleaving, format ID or rate), and each is refused without a request.
    auto int16 = floatStereo(48000);
    int16.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    int16.mBitsPerChannel = 16;
    int16.mBytesPerFrame = int16.mBytesPerPacket = 4;
    auto mono = floatStereo(48000);
    mono.mChannelsPerFrame = 1;
    mono.mBytesPerFrame = mono.mBytesPerPacket = 4;
    auto nonInterleaved = floatStereo(48000);
    nonInterleaved.mFormatFlags |= kAudioFormatFlagIsNonInterleaved;
    auto otherCodec = floatStereo(48000);
    otherCodec.mFormatID = 0x61616320; // 'aac '
    auto offRate = floatStereo(32000);

    const auto address = PlugInHarness::address(kAudioStreamPropertyPhysicalFormat);
    for (const auto& format : {int16, mono, nonInterleaved, otherCodec, offRate})
        EXPECT_EQ(harness.set(kOutput, address, format), kAudioDeviceUnsupportedFormatError);
    EXPECT_TRUE(harness.host().changeRequests().empty());
}

TEST(ConfigurationChange, SettingChecksThePropertySizeAndData)
{
    PlugInHarness harness;
    const auto& api = harness.api();
    const auto rate = PlugInHarness::address(kAudioDevicePropertyNominalSampleRate);
    const Float64 value = 44100;
    const UInt32 small = 44100;
    // The rate is a Float64, so a 4-byte UInt32 is rejected for its size.
    EXPECT_EQ(harness.set(kDevice, rate, small), kAudioHardwareBadPropertySizeError);
    // A null data pointer or a null address is an illegal operation rather than a size error.
    EXPECT_EQ(api.SetPropertyData(harness.driver(), kDevice, 0, &rate, 0, nullptr, 8, nullptr),
        kAudioHardwareIllegalOperationError);
    EXPECT_EQ(api.SetPropertyData(harness.driver(), kDevice, 0, nullptr, 0, nullptr, 8, &value),
        kAudioHardwareIllegalOperationError);
    // Read-only, unknown, or on a missing object: not settable.
    EXPECT_EQ(harness.set(kDevice, PlugInHarness::address(kAudioDevicePropertyLatency), small),
        kAudioHardwareIllegalOperationError);
    // Element 1 of the device's rate is not a settable property, and neither is anything on object
    // 7.
    EXPECT_EQ(
        harness.set(kDevice,
            PlugInHarness::address(kAudioDevicePropertyNominalSampleRate, kAudioObjectPropertyScopeGlobal, 1), value),
        kAudioHardwareIllegalOperationError);
    EXPECT_EQ(harness.set(7, rate, value), kAudioHardwareIllegalOperationError);
    // A stream format takes a whole AudioStreamBasicDescription, so a Float64 has the wrong size.
    EXPECT_EQ(harness.set(kOutput, PlugInHarness::address(kAudioStreamPropertyVirtualFormat), value),
        kAudioHardwareBadPropertySizeError);
    EXPECT_TRUE(harness.host().changeRequests().empty());
}

TEST(ConfigurationChange, InputStreamActivityCountsEveryChange)
{
    PlugInHarness harness;
    const auto isActive = PlugInHarness::address(kAudioStreamPropertyIsActive);
    ASSERT_EQ(harness.startIO(), kAudioHardwareNoError);
    ASSERT_EQ(harness.writeMix(signal(0, 512)), kAudioHardwareNoError);
    const auto first = harness.readInput(512, 0);
    ASSERT_EQ(positions(first), run(0, 512));

    // Turning the input off and on again produces two notifications, one per change, each for
    // IsActive on the input.
    EXPECT_EQ(harness.setActive(kInput, 0), kAudioHardwareNoError);
    EXPECT_EQ(harness.isActive(kInput), 0u);
    EXPECT_EQ(harness.setActive(kInput, 1), kAudioHardwareNoError);
    EXPECT_EQ(harness.isActive(kInput), 1u);
    const auto notes = harness.host().notifications();
    ASSERT_EQ(notes.size(), 2u);
    for (const auto& note : notes) {
        EXPECT_EQ(note.object, kInput);
        EXPECT_EQ(note.addresses, std::vector<AudioObjectPropertyAddress>{isActive});
    }
    // The state moved by two, so the cached read of this cycle no longer matches: the same cycle
    // read again takes new audio from the ring.
    ASSERT_EQ(harness.writeMix(signal(512, 512)), kAudioHardwareNoError);
    EXPECT_EQ(positions(harness.readInput(512, 0)), run(512, 512));

    harness.host().clear();
    // Setting the value the stream already holds sends no notification.
    EXPECT_EQ(harness.setActive(kInput, 1), kAudioHardwareNoError);
    EXPECT_EQ(harness.setActive(kInput, 1), kAudioHardwareNoError);
    EXPECT_TRUE(harness.host().notifications().empty());
}

TEST(ConfigurationChange, OutputStreamActivityNotifiesOnlyChanges)
{
    PlugInHarness harness;
    // The output notifies once for the change to 0 and once for the change back to 1; the repeated
    // 0 sends nothing.
    EXPECT_EQ(harness.setActive(kOutput, 0), kAudioHardwareNoError);
    EXPECT_EQ(harness.setActive(kOutput, 0), kAudioHardwareNoError);
    EXPECT_EQ(harness.isActive(kOutput), 0u);
    EXPECT_EQ(harness.setActive(kOutput, 1), kAudioHardwareNoError);
    const auto notes = harness.host().notifications();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].object, kOutput);
    EXPECT_EQ(notes[1].object, kOutput);

    // Only 0 and 1 are accepted. Any other value, on either stream, is illegal and leaves the
    // state unchanged.
    EXPECT_EQ(harness.setActive(kOutput, 2), kAudioHardwareIllegalOperationError);
    EXPECT_EQ(harness.setActive(kInput, 0xFFFFFFFF), kAudioHardwareIllegalOperationError);
    EXPECT_EQ(harness.isActive(kOutput), 1u);
    EXPECT_EQ(harness.isActive(kInput), 1u);
}
