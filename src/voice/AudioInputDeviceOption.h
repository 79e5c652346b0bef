#pragma once

#include <string>

namespace tovaro {

// One audio input device as the router lists it. Identified by `uid` (the audio system's id of
// the device); compared by every field.
struct AudioInputDeviceOption {
    std::string uid;
    std::string name;
    // A loopback bridge, or a device not backed by hardware.
    bool isVirtual = false;
    // The name contains one of the loopback hints ("Vendrel", "BlackHole").
    bool isBlackHole = false;
    // The monitor of an output (what plays there): a default input people may have chosen, which
    // is put back as it was, but never a microphone to pick or fall back to.
    bool isMonitor = false;

    bool isLoopbackBridge() const { return isBlackHole; }
    bool operator==(const AudioInputDeviceOption&) const = default;
};

} // namespace tovaro
