/*
 * Implements start-up and every device configuration change. initialize records the host and
 * timebase, then resets the ring, cursors and clock. A rate change runs from requestRate through
 * the host and back into performChange, which does the reset. setStreamActive flips stream
 * activity. Shared globals change under ControlLock, and the host pointer is copied out so that
 * its notifications run after the lock is released.
 */
#include "macos/driver/Configuration.h"

#include "macos/driver/DriverState.h"
#include "macos/driver/HostClock.h"
#include "macos/driver/LoopbackEngine.h"
#include "macos/driver/ObjectModel.h"

#include <cmath>

namespace tovaro::driver {

OSStatus initialize(AudioServerPlugInDriverRef driver, AudioServerPlugInHostRef host)
{
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    if (!host) return kAudioHardwareIllegalOperationError;
    const auto ticksPerSecond = hostTicksPerSecond();
    // A timebase that cannot be read fails before any global is touched, so no half-initialised
    // state is left behind.
    if (!ticksPerSecond) return kAudioHardwareUnspecifiedError;

    ControlLock lock;
    gHost = host;
    gTicksPerSecond = *ticksPerSecond;
    zeroRing();
    resetCursors();
    // The clock is anchored at whatever gRate holds, 48000 Hz from its initial value unless a
    // change was already performed.
    reanchorClock(gRate.load(std::memory_order_relaxed));
    return kAudioHardwareNoError;
}

std::optional<UInt32> snapToOfferedRate(Float64 rate)
{
    for (UInt32 offered : kSampleRates)
        if (std::fabs(rate - offered) <= 1.0) return offered;
    return std::nullopt;
}

OSStatus requestRate(Float64 rate)
{
    const auto snapped = snapToOfferedRate(rate);
    if (!snapped) return kAudioDeviceUnsupportedFormatError;

    UInt32 current;
    AudioServerPlugInHostRef host;
    {
        ControlLock lock;
        current = gRate.load(std::memory_order_relaxed);
        host = gHost;
    }
    // Asking for the current rate succeeds without scheduling any configuration change.
    if (*snapped == current) return kAudioHardwareNoError;
    if (!host || !host->RequestDeviceConfigurationChange) return kAudioHardwareIllegalOperationError;
    return host->RequestDeviceConfigurationChange(host, kDeviceID, *snapped, nullptr);
}

OSStatus performChange(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt64 action, void*)
{
    if (!isDriver(driver) || device != kDeviceID) return kAudioHardwareBadObjectError;
    bool offered = false;
    // The action value is the new rate itself, as requestRate passed it. Any other value is
    // refused before anything changes.
    for (UInt32 rate : kSampleRates) offered = offered || action == rate;
    if (!offered) return kAudioDeviceUnsupportedFormatError;
    const auto rate = static_cast<UInt32>(action);

    AudioServerPlugInHostRef host;
    {
        ControlLock lock;
        host = gHost;
        // The reset happens only on a real change. The ring holds frames at the old rate, and the
        // clock's ticks per frame depend on the rate, so both restart before the new rate is
        // published. The notifications are sent either way.
        if (rate != gRate.load(std::memory_order_relaxed)) {
            zeroRing();
            resetCursors();
            reanchorClock(rate);
            gRate.store(rate, std::memory_order_release);
        }
    }
    if (host && host->PropertiesChanged) {
        // Each stream gets two addresses, its virtual and its physical format, since both formats
        // carry the rate.
        host->PropertiesChanged(host, kDeviceID, 1, &gRateAddress);
        host->PropertiesChanged(host, kInputStreamID, 2, gFormatAddresses);
        host->PropertiesChanged(host, kOutputStreamID, 2, gFormatAddresses);
    }
    return kAudioHardwareNoError;
}

OSStatus abortChange(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt64, void*)
{
    if (!isDriver(driver) || device != kDeviceID) return kAudioHardwareBadObjectError;
    return kAudioHardwareNoError; // nothing was changed before performChange
}

OSStatus setStreamActive(AudioObjectID stream, bool active, const AudioObjectPropertyAddress& address)
{
    bool changed = false;
    AudioServerPlugInHostRef host;
    {
        ControlLock lock;
        host = gHost;
        if (stream == kInputStreamID) {
            const bool current = (gInputState.load(std::memory_order_relaxed) & 1) != 0;
            changed = current != active;
            // The counter, not just the bit, moves, so a cached read of the old state never matches.
            if (changed) gInputState.fetch_add(1, std::memory_order_acq_rel);
        } else if (stream == kOutputStreamID) {
            // exchange reports whether the flag actually flipped, so setting the same value sends
            // no notification.
            changed = gOutputActive.exchange(active, std::memory_order_acq_rel) != active;
        } else {
            return kAudioHardwareBadObjectError;
        }
    }
    if (changed && host && host->PropertiesChanged) host->PropertiesChanged(host, stream, 1, &address);
    return kAudioHardwareNoError;
}

} // namespace tovaro::driver
