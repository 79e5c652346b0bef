#pragma once

// Initialisation and everything that changes the device's configuration. Each step that changes
// state holds gControl; host callbacks are made only after it is released, so a host may call
// back into the driver from inside them.

#include "macos/driver/PlatformAudio.h"

#include <optional>

namespace tovaro::driver {

OSStatus initialize(AudioServerPlugInDriverRef driver, AudioServerPlugInHostRef host);

// One of the offered rates when `rate` is within 1 Hz of it.
std::optional<UInt32> snapToOfferedRate(Float64 rate);

// Asks the host to schedule a change to `rate` (snapped); the rate changes in performChange.
OSStatus requestRate(Float64 rate);

OSStatus performChange(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt64 action, void* info);
OSStatus abortChange(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt64 action, void* info);

// Sets a stream's IsActive; `address` is the one the host set, echoed in the notification.
OSStatus setStreamActive(AudioObjectID stream, bool active, const AudioObjectPropertyAddress& address);

} // namespace tovaro::driver
