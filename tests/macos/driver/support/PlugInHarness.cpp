/*
 * Implements the harness over the process-wide plug-in, addressing the device and its two streams
 * by fixed object ids. The constructor first brings the shared driver back to its defaults, then
 * initialises it with this instance's host. The destructor stops the I/O this instance started and
 * re-initialises the driver onto a host that lives until exit. Property reads go through get(),
 * which value() and string() build on. writeMix and readInput share cycle() for the four-call I/O
 * sequence and number each cycle from the shared cycleCounter_.
 */
#include "PlugInHarness.h"

#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>

namespace tovaro::test {

namespace {

// Fixed ids for the device and its input and output streams; every call here uses them directly
// instead of looking them up.
constexpr AudioObjectID kDevice = 2;
constexpr AudioObjectID kInputStream = 3;
constexpr AudioObjectID kOutputStream = 4;
// Not a whole number, so positions() reads a frame that still holds it as kGarbage: neither signal
// nor silence.
constexpr Float32 kMarker = 7777.5f;

// The host the driver keeps between tests, so it never holds a host that no longer exists.
FakeHost& parkingHost()
{
    static FakeHost host;
    return host;
}

} // namespace

PlugInHarness::PlugInHarness()
    : plugIn_(LoadedPlugIn::built())
{
    // Without a driver every later call would dereference null, so the run aborts after the
    // failure is recorded.
    if (!plugIn_.ok()) {
        ADD_FAILURE() << "plug-in not loaded: " << plugIn_.error();
        std::abort();
    }
    // Defaults first (these may notify the parking host), then a fresh start on our host.
    for (int i = 0; i < 1000 && isRunning(); ++i) api().StopIO(driver(), kDevice, 0);
    // The rate is reset through a configuration change whose action value is the rate itself, and
    // only when it differs.
    if (nominalRate() != 48000) performChange(48000);
    setActive(kInputStream, 1);
    setActive(kOutputStream, 1);
    EXPECT_EQ(api().Initialize(driver(), host_.ref()), kAudioHardwareNoError);
    // Drops whatever the host recorded during Initialize, so a test sees only the calls it causes
    // itself.
    host_.clear();
}

PlugInHarness::~PlugInHarness()
{
    // Issues one StopIO for each successful startIO not yet matched by stopIO, so I/O a test
    // leaves running does not carry into the next test.
    for (; runningClients_ > 0; --runningClients_) api().StopIO(driver(), kDevice, 1);
    // After this the driver no longer refers to host_, which is destroyed together with this
    // harness.
    api().Initialize(driver(), parkingHost().ref());
}

AudioObjectPropertyAddress PlugInHarness::address(
    AudioObjectPropertySelector selector, AudioObjectPropertyScope scope, AudioObjectPropertyElement element)
{
    return {selector, scope, element};
}

PlugInHarness::Reply PlugInHarness::get(AudioObjectID object, const AudioObjectPropertyAddress& address,
    UInt32 bufferSize, const void* qualifier, UInt32 qualifierSize)
{
    // An exactly sized buffer, so a write past it is caught by the sanitizers.
    std::vector<unsigned char> buffer(bufferSize == 0 ? 1 : bufferSize, 0xAB);
    Reply reply;
    // Preset to an implausible size, so a driver that never writes the out size fails the size
    // check in expectRead.
    reply.size = 0xDEADBEEF;
    reply.status = api().GetPropertyData(
        driver(), object, 0, &address, qualifierSize, qualifier, bufferSize, &reply.size, buffer.data());
    // Bytes are copied only on success and when the claimed size fits the buffer; otherwise bytes
    // stays empty and the caller judges by status and size alone. A bufferSize of zero still gets
    // a one-byte buffer, so data() is a valid pointer.
    if (reply.status == kAudioHardwareNoError && reply.size <= bufferSize)
        reply.bytes.assign(buffer.begin(), buffer.begin() + reply.size);
    return reply;
}

bool PlugInHarness::expectRead(const Reply& reply, UInt32 size)
{
    EXPECT_EQ(reply.status, kAudioHardwareNoError);
    EXPECT_EQ(reply.size, size);
    // Returns both checks combined so value() can skip its memcpy; EXPECT_EQ has already recorded
    // any failure.
    return reply.status == kAudioHardwareNoError && reply.size == size;
}

std::string PlugInHarness::string(AudioObjectID object, const AudioObjectPropertyAddress& address)
{
    CFStringRef value = this->value<CFStringRef>(object, address);
    // A failed read makes value() return a null T{}, so this check must come before any use.
    if (!value) return "<null>";
    char text[256];
    // The copy is bounded by the 256-byte buffer: a string whose UTF-8 form does not fit makes
    // CFStringGetCString fail and reads as <unreadable>.
    std::string result = CFStringGetCString(value, text, sizeof text, kCFStringEncodingUTF8) ? text : "<unreadable>";
    // The driver hands the caller a reference to release, as a host must; this runs after the copy
    // on both paths.
    CFRelease(value);
    return result;
}

Float64 PlugInHarness::nominalRate()
{
    return value<Float64>(kDevice, address(kAudioDevicePropertyNominalSampleRate));
}

OSStatus PlugInHarness::setNominalRate(Float64 rate)
{
    return set(kDevice, address(kAudioDevicePropertyNominalSampleRate), rate);
}

UInt32 PlugInHarness::isActive(AudioObjectID stream)
{
    return value<UInt32>(stream, address(kAudioStreamPropertyIsActive));
}

OSStatus PlugInHarness::setActive(AudioObjectID stream, UInt32 active)
{
    return set(stream, address(kAudioStreamPropertyIsActive), active);
}

OSStatus PlugInHarness::performChange(UInt64 action)
{
    return api().PerformDeviceConfigurationChange(driver(), kDevice, action, nullptr);
}

OSStatus PlugInHarness::startIO(UInt32 client)
{
    OSStatus status = api().StartIO(driver(), kDevice, client);
    // Counted only on success, so the destructor never stops a start the driver refused.
    if (status == kAudioHardwareNoError) ++runningClients_;
    return status;
}

OSStatus PlugInHarness::stopIO(UInt32 client)
{
    OSStatus status = api().StopIO(driver(), kDevice, client);
    // Floored at zero, so stopping more often than this harness started cannot wrap the unsigned
    // count.
    if (status == kAudioHardwareNoError && runningClients_ > 0) --runningClients_;
    return status;
}

bool PlugInHarness::isRunning()
{
    return value<UInt32>(kDevice, address(kAudioDevicePropertyDeviceIsRunning)) != 0;
}

PlugInHarness::Stamp PlugInHarness::zeroTimeStamp()
{
    Stamp stamp{};
    // Queries as client 1, the default client of startIO.
    stamp.status = api().GetZeroTimeStamp(driver(), kDevice, 1, &stamp.sampleTime, &stamp.hostTime, &stamp.seed);
    return stamp;
}

OSStatus PlugInHarness::cycle(
    AudioObjectID stream, UInt32 operation, UInt32 frames, const AudioServerPlugInIOCycleInfo* info, void* buffer)
{
    Boolean willDo = false;
    Boolean inPlace = false;
    // The driver must agree both to perform the operation and to do it in place. A refusal records
    // a test failure and returns without Begin or End.
    OSStatus status = api().WillDoIOOperation(driver(), kDevice, 1, operation, &willDo, &inPlace);
    if (status != kAudioHardwareNoError) return status;
    EXPECT_TRUE(willDo);
    EXPECT_TRUE(inPlace);
    if (!willDo) return status;
    status = api().BeginIOOperation(driver(), kDevice, 1, operation, frames, info);
    if (status != kAudioHardwareNoError) return status;
    status = api().DoIOOperation(driver(), kDevice, stream, 1, operation, frames, info, buffer, nullptr);
    // EndIOOperation runs even when DoIOOperation failed, so every successful Begin is paired with
    // an End. The Do error takes precedence in the result.
    OSStatus ended = api().EndIOOperation(driver(), kDevice, 1, operation, frames, info);
    return status != kAudioHardwareNoError ? status : ended;
}

OSStatus PlugInHarness::writeMix(const std::vector<Float32>& samples)
{
    // Interleaved stereo has two samples per frame, so 8 samples give 4 frames; an odd trailing
    // sample is left out of the count.
    const auto frames = static_cast<UInt32>(samples.size() / 2);
    AudioServerPlugInIOCycleInfo info{};
    // Pre-incremented and shared with readInput, so the first cycle of a harness is numbered 1.
    info.mIOCycleCounter = ++cycleCounter_;
    info.mNominalIOBufferFrameSize = frames;
    info.mOutputTime.mSampleTime = outputTime_;
    info.mOutputTime.mFlags = kAudioTimeStampSampleTimeValid;
    // Output time advances by the frames written, so three calls of 4 frames carry sample times 0,
    // 4 and 8.
    outputTime_ += frames;
    std::vector<Float32> buffer = samples; // the server hands the driver a buffer it may modify
    return cycle(kOutputStream, kAudioServerPlugInIOOperationWriteMix, frames, &info, buffer.data());
}

std::vector<Float32> PlugInHarness::readInput(UInt32 frames, Float64 inputTime, OSStatus* status)
{
    AudioServerPlugInIOCycleInfo info{};
    info.mIOCycleCounter = ++cycleCounter_;
    info.mNominalIOBufferFrameSize = frames;
    info.mInputTime.mSampleTime = inputTime;
    info.mInputTime.mFlags = kAudioTimeStampSampleTimeValid;
    // Two samples per frame, all set to the marker, so any frame the driver leaves alone reads
    // back as kGarbage.
    std::vector<Float32> buffer(frames * 2, kMarker);
    OSStatus result = cycle(kInputStream, kAudioServerPlugInIOOperationReadInput, frames, &info, buffer.data());
    if (status) *status = result;
    // Checked here as well, so a caller that passes no status pointer still gets a failure
    // recorded.
    EXPECT_EQ(result, kAudioHardwareNoError);
    return buffer;
}

std::vector<Float32> PlugInHarness::readInputWithoutCycle(UInt32 frames)
{
    std::vector<Float32> buffer(frames * 2, kMarker);
    // Passes a null cycle info and skips WillDo, Begin and End entirely.
    EXPECT_EQ(api().DoIOOperation(driver(), kDevice, kInputStream, 1, kAudioServerPlugInIOOperationReadInput, frames,
                  nullptr, buffer.data(), nullptr),
        kAudioHardwareNoError);
    return buffer;
}

UInt64 hostTicksNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Monotonic seconds and nanoseconds folded into one count: 2 s and 5 ns gives 2000000005.
    return static_cast<UInt64>(now.tv_sec) * 1000000000ull + static_cast<UInt64>(now.tv_nsec);
}

Float64 hostTicksPerSecond()
{
    return 1e9; // CLOCK_MONOTONIC counts nanoseconds: a timebase of 1/1
}

} // namespace tovaro::test
