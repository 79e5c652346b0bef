#pragma once

// Every piece of mutable driver state, in one place. The driver keeps static storage only: the
// audio server loads it once per process and nothing is ever allocated.
//
// Ownership: configuration writers (Initialize, configuration changes, stream activity, StartIO,
// StopIO) hold gControl; property reads load the atomics without it. The ring, the cursors and the
// read cache are the I/O thread's: no locks there, and the reset points under gControl run while
// no I/O cycle does.

#include "macos/driver/ObjectModel.h"
#include "macos/driver/PlatformAudio.h"

#include <pthread.h>

#include <atomic>

namespace tovaro::driver {

inline constexpr UInt64 kRingFrames = 16384;
inline constexpr UInt64 kRingMask = kRingFrames - 1;
inline constexpr UInt32 kReadCacheFrames = 4096;
// Read positions: a reader more than this far behind jumps forward ...
inline constexpr UInt64 kCatchUpFrames = 4096;
// ... and the first read after a reset skips to the newest frames past this backlog.
inline constexpr UInt64 kFirstReadBacklogFrames = 2048;

// The last ReadInput result, so a repeated read of one cycle hands out the same audio.
struct ReadCache {
    Float64 sampleTime = 0;
    UInt64 inputState = 0;
    UInt32 frameCount = 0; // 0 = empty
    Float32 samples[kReadCacheFrames * kChannels] = {};
};

// One of the two clock publications; the seed's low bit names the current one.
struct ClockSlot {
    std::atomic<UInt64> anchor{0};
    std::atomic<Float64> ticksPerFrame{0};
};

// ---- Plug-in object and configuration

extern AudioServerPlugInDriverInterface gInterface;
extern AudioServerPlugInDriverInterface* gInterfacePointer;
extern pthread_mutex_t gControl;
extern std::atomic<UInt32> gRate; // Hz
extern std::atomic<UInt64> gInputState; // bit 0 = input stream active; +1 at every change
extern std::atomic<bool> gOutputActive;
extern std::atomic<UInt32> gReferences;
extern AudioServerPlugInHostRef gHost; // guarded by gControl
extern Float64 gTicksPerSecond; // guarded by gControl
extern std::atomic<UInt32> gIOClients; // StartIO calls not yet matched by StopIO

inline constexpr AudioValueRange gRates[] = {{16000, 16000}, {44100, 44100}, {48000, 48000}, {96000, 96000}};
inline constexpr AudioObjectPropertyAddress gRateAddress
    = {kAudioDevicePropertyNominalSampleRate, kAudioObjectPropertyScopeGlobal, kAudioObjectPropertyElementMain};
inline constexpr AudioObjectPropertyAddress gFormatAddresses[] = {
    {kAudioStreamPropertyVirtualFormat, kAudioObjectPropertyScopeGlobal, kAudioObjectPropertyElementMain},
    {kAudioStreamPropertyPhysicalFormat, kAudioObjectPropertyScopeGlobal, kAudioObjectPropertyElementMain},
};

// Holds gControl for its scope.
class ControlLock {
public:
    ControlLock() { pthread_mutex_lock(&gControl); }
    ~ControlLock() { pthread_mutex_unlock(&gControl); }
    ControlLock(const ControlLock&) = delete;
    ControlLock& operator=(const ControlLock&) = delete;
};

// The reference handed to the host; every entry point checks its first argument against it.
inline AudioServerPlugInDriverRef driverReference()
{
    return &gInterfacePointer;
}
inline bool isDriver(const void* driver)
{
    return driver != nullptr && driver == driverReference();
}

// ---- I/O engine (audio I/O thread)

extern std::atomic<UInt64> gRing[kRingFrames]; // one interleaved stereo frame per word
extern std::atomic<UInt64> gWriteFrame; // frames written since the last reset
extern std::atomic<UInt64> gReadFrame; // next frame the reader delivers
extern std::atomic<UInt64> gOverwriteFloor; // oldest frame still intact in the ring
extern std::atomic<bool> gHasReadSinceStart;
extern ReadCache gReadCache;
extern std::atomic<UInt64> gClockSeed;
extern ClockSlot gClockSlots[2];

} // namespace tovaro::driver
