#pragma once

#include "platform/CoreAudioTypes.h"

#include <string>

namespace tovaro {

// One audio input device as the router lists it. Identified by `id`; compared by every field.
struct AudioInputDeviceOption {
    coreaudio::AudioObjectID id = coreaudio::kAudioObjectUnknown;
    std::string uid;
    std::string name;
    // A loopback bridge, or a device whose transport is virtual or aggregate.
    bool isVirtual = false;
    // The name contains one of the loopback hints ("Vendrel", "BlackHole").
    bool isBlackHole = false;

    bool isLoopbackBridge() const { return isBlackHole; }
    bool operator==(const AudioInputDeviceOption&) const = default;
};

} // namespace tovaro
