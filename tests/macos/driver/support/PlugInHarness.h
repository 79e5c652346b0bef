#pragma once

#include "FakeHost.h"
#include "LoadedPlugIn.h"

#include "macos/driver/PlatformAudio.h"

#include <cstring>
#include <string>
#include <vector>

namespace tovaro::test {

// Drives the built plug-in the way the audio server does, through its factory and driver
// interface only. Construction initialises the driver with a fresh FakeHost and brings it back to
// its defaults (48000 Hz, both streams active, no I/O running, empty ring); destruction stops
// the I/O it started and parks the driver on a host that outlives every test.
class PlugInHarness {
public:
    PlugInHarness();
    ~PlugInHarness();
    PlugInHarness(const PlugInHarness&) = delete;
    PlugInHarness& operator=(const PlugInHarness&) = delete;

    const AudioServerPlugInDriverInterface& api() const { return plugIn_.api(); }
    AudioServerPlugInDriverRef driver() const { return plugIn_.driver(); }
    FakeHost& host() { return host_; }

    static AudioObjectPropertyAddress address(AudioObjectPropertySelector selector,
        AudioObjectPropertyScope scope = kAudioObjectPropertyScopeGlobal,
        AudioObjectPropertyElement element = kAudioObjectPropertyElementMain);

    // ---- Properties

    struct Reply {
        OSStatus status = kAudioHardwareNoError;
        UInt32 size = 0;
        std::vector<unsigned char> bytes; // the first `size` bytes of the caller's buffer
    };
    // GetPropertyData into a buffer of exactly `bufferSize` bytes.
    Reply get(AudioObjectID object, const AudioObjectPropertyAddress& address, UInt32 bufferSize,
        const void* qualifier = nullptr, UInt32 qualifierSize = 0);

    // A fixed-size value; a failed read is a test failure and yields T{}.
    template <class T> T value(AudioObjectID object, const AudioObjectPropertyAddress& address)
    {
        Reply reply = get(object, address, sizeof(T));
        T result{};
        if (!expectRead(reply, sizeof(T))) return result;
        std::memcpy(&result, reply.bytes.data(), sizeof(T));
        return result;
    }
    // A string value: read, copied out, and released as a host must.
    std::string string(AudioObjectID object, const AudioObjectPropertyAddress& address);

    template <class T> OSStatus set(AudioObjectID object, const AudioObjectPropertyAddress& address, const T& value)
    {
        return api().SetPropertyData(driver(), object, 0, &address, 0, nullptr, sizeof(T), &value);
    }

    Float64 nominalRate();
    OSStatus setNominalRate(Float64 rate);
    UInt32 isActive(AudioObjectID stream);
    OSStatus setActive(AudioObjectID stream, UInt32 active);
    OSStatus performChange(UInt64 action);

    // ---- I/O

    OSStatus startIO(UInt32 client = 1);
    OSStatus stopIO(UInt32 client = 1);
    bool isRunning();

    struct Stamp {
        OSStatus status;
        Float64 sampleTime;
        UInt64 hostTime;
        UInt64 seed;
    };
    Stamp zeroTimeStamp();

    // One output cycle: WillDoIOOperation, BeginIOOperation, DoIOOperation (WriteMix on the
    // output stream) and EndIOOperation, with interleaved stereo samples.
    OSStatus writeMix(const std::vector<Float32>& samples);
    // One input cycle for ReadInput on the input stream at the given input sample time. The
    // buffer starts filled with a marker, so samples the driver did not write show as garbage.
    std::vector<Float32> readInput(UInt32 frames, Float64 inputTime, OSStatus* status = nullptr);
    // The same without cycle information, as a host that passes none.
    std::vector<Float32> readInputWithoutCycle(UInt32 frames);

private:
    bool expectRead(const Reply& reply, UInt32 size);
    OSStatus cycle(
        AudioObjectID stream, UInt32 operation, UInt32 frames, const AudioServerPlugInIOCycleInfo* info, void* buffer);

    LoadedPlugIn& plugIn_;
    FakeHost host_;
    UInt32 runningClients_ = 0; // started here and not yet stopped
    UInt64 cycleCounter_ = 0;
    Float64 outputTime_ = 0;
};

// The host clock in the driver's ticks: the same source the driver reads.
UInt64 hostTicksNow();
// Host ticks per second of that clock (from its timebase).
Float64 hostTicksPerSecond();

} // namespace tovaro::test
