#pragma once

#include "macos/driver/PlatformAudio.h"
#include "macos/driver/PropertyInfo.h"

namespace tovaro::driver {

// The single decision point for properties: which object, then which selector in which scope.
// Fills `info` and returns noErr, or the error the host sees for this object and address.
OSStatus lookup(AudioObjectID objectID, const AudioObjectPropertyAddress* address, PropertyInfo& info);

} // namespace tovaro::driver
