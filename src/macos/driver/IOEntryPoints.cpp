/*
 * Implements the I/O entry points. startIO and stopIO count clients under gControl; the first
 * start resets the ring, cursors and clock. zeroTimeStamp derives the current zero timestamp from
 * the published clock. doIO sends the output stream's mix into the ring and fills the input stream
 * from it. Each entry point first checks the driver reference and the device ID, and any mismatch
 * returns kAudioHardwareBadObjectError.
 */
#include "macos/driver/IOEntryPoints.h"

#include "macos/driver/DriverState.h"
#include "macos/driver/HostClock.h"
#include "macos/driver/LoopbackEngine.h"
#include "macos/driver/ObjectModel.h"

#include <cstdint>

namespace tovaro::driver {

namespace {
bool isOurDevice(AudioServerPlugInDriverRef driver, AudioObjectID device)
{
    return isDriver(driver) && device == kDeviceID;
}
} // namespace

OSStatus startIO(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt32)
{
    if (!isOurDevice(driver, device)) return kAudioHardwareBadObjectError;
    ControlLock lock;
    const UInt32 clients = gIOClients.load(std::memory_order_relaxed);
    // The count never wraps: a start at UINT32_MAX clients fails, rather than dropping to zero and
    // resetting under running clients.
    if (clients == UINT32_MAX) return kAudioHardwareIllegalOperationError;
    // Only the first client resets, so a client that joins mid-stream neither wipes the audio nor
    // moves the clock under the others.
    if (clients == 0) {
        zeroRing();
        resetCursors();
        reanchorClock(gRate.load(std::memory_order_relaxed));
    }
    gIOClients.store(clients + 1, std::memory_order_release);
    return kAudioHardwareNoError;
}

OSStatus stopIO(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt32)
{
    if (!isOurDevice(driver, device)) return kAudioHardwareBadObjectError;
    ControlLock lock;
    const UInt32 clients = gIOClients.load(std::memory_order_relaxed);
    // An unmatched stop is ignored and still reports success, which keeps the count from
    // underflowing.
    if (clients == 0) return kAudioHardwareNoError;
    if (clients == 1) resetCursors(); // the ring keeps its frames until the next start zeroes it
    gIOClients.store(clients - 1, std::memory_order_release);
    return kAudioHardwareNoError;
}

OSStatus zeroTimeStamp(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt32, Float64* outSampleTime,
    UInt64* outHostTime, UInt64* outSeed)
{
    if (!isOurDevice(driver, device)) return kAudioHardwareBadObjectError;
    if (!outSampleTime || !outHostTime || !outSeed) return kAudioHardwareIllegalOperationError;
    const ClockReading clock = readClock();
    // The seed changes with every clock publication (initialize, first start, rate change), so it
    // marks which anchor the returned stamp belongs to.
    const ZeroTimeStamp stamp = zeroTimeStampAt(hostTimeNow(), clock.anchor, clock.ticksPerFrame);
    *outSampleTime = stamp.sampleTime;
    *outHostTime = stamp.hostTime;
    *outSeed = clock.seed;
    return kAudioHardwareNoError;
}

OSStatus willDoIO(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt32, UInt32 operation, Boolean* outWillDo,
    Boolean* outWillDoInPlace)
{
    if (!isOurDevice(driver, device)) return kAudioHardwareBadObjectError;
    if (!outWillDo || !outWillDoInPlace) return kAudioHardwareIllegalOperationError;
    *outWillDo
        = operation == kAudioServerPlugInIOOperationWriteMix || operation == kAudioServerPlugInIOOperationReadInput;
    *outWillDoInPlace = true;
    return kAudioHardwareNoError;
}

OSStatus ioBoundary(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt32, UInt32, UInt32,
    const AudioServerPlugInIOCycleInfo*)
{
    if (!isOurDevice(driver, device)) return kAudioHardwareBadObjectError;
    return kAudioHardwareNoError;
}

OSStatus doIO(AudioServerPlugInDriverRef driver, AudioObjectID device, AudioObjectID stream, UInt32, UInt32 operation,
    UInt32 frameCount, const AudioServerPlugInIOCycleInfo* cycle, void* mainBuffer, void*)
{
    if (!isOurDevice(driver, device)) return kAudioHardwareBadObjectError;
    if (stream != kInputStreamID && stream != kOutputStreamID) return kAudioHardwareBadObjectError;
    // Empty cycles and a missing buffer succeed without touching the ring or the cursors.
    if (frameCount == 0 || !mainBuffer) return kAudioHardwareNoError;
    if (stream == kOutputStreamID && operation == kAudioServerPlugInIOOperationWriteMix) {
        writeMix(static_cast<const Float32*>(mainBuffer), frameCount);
        return kAudioHardwareNoError;
    }
    if (stream == kInputStreamID && operation == kAudioServerPlugInIOOperationReadInput) {
        readInput(static_cast<Float32*>(mainBuffer), frameCount, cycle);
        return kAudioHardwareNoError;
    }
    // A known stream with the wrong operation, such as ReadInput on the output stream, is refused.
    return kAudioHardwareUnsupportedOperationError;
}

} // namespace tovaro::driver
