#pragma once

#include "platform/PropertyValue.h"

#include <optional>
#include <vector>

namespace tovaro {

// Keys of a power-source description.
inline constexpr const char* kPowerSourceNameKey = "Name";
inline constexpr const char* kPowerSourceCurrentCapacityKey = "Current Capacity";
inline constexpr const char* kPowerSourceMaxCapacityKey = "Max Capacity";

// The machine's power sources (batteries of the computer and of Bluetooth accessories).
class PowerSources {
public:
    virtual ~PowerSources() = default;
    // One snapshot of the sources in the system's list order; an entry is absent when the
    // system gives no description for that source. Main queue only.
    virtual std::vector<std::optional<PropertyDictionary>> snapshot() = 0;
};

} // namespace tovaro
