#pragma once

#include "platform/AudioHardware.h"

#include <optional>
#include <string>
#include <vector>

// Typed reads of CoreAudio properties over the AudioHardware port. Each answers nullopt when the
// value cannot be read in the form asked for; callers then treat the object as not counting.
namespace tovaro::AudioProperties {

// The object ids stored under `selector` on the system object (global scope, main element):
// nullopt if the data size cannot be read or is not a multiple of 4, or the data cannot be read;
// empty if the size is 0.
std::optional<std::vector<coreaudio::AudioObjectID>> ids(
    const AudioHardware& hardware, coreaudio::AudioObjectPropertySelector selector);

// Main element; scope global unless given.
coreaudio::AudioObjectPropertyAddress address(coreaudio::AudioObjectPropertySelector selector,
    coreaudio::AudioObjectPropertyScope scope = coreaudio::kAudioObjectPropertyScopeGlobal);

std::optional<uint32_t> dataSize(const AudioHardware& hardware, coreaudio::AudioObjectID object,
    const coreaudio::AudioObjectPropertyAddress& address);
// A 32-bit value: the read must yield exactly 4 bytes.
std::optional<uint32_t> uint32Value(const AudioHardware& hardware, coreaudio::AudioObjectID object,
    const coreaudio::AudioObjectPropertyAddress& address);
std::optional<int32_t> int32Value(const AudioHardware& hardware, coreaudio::AudioObjectID object,
    const coreaudio::AudioObjectPropertyAddress& address);
// A Float64 value: the read must yield exactly 8 bytes.
std::optional<double> float64Value(const AudioHardware& hardware, coreaudio::AudioObjectID object,
    const coreaudio::AudioObjectPropertyAddress& address);
std::optional<std::string> stringValue(const AudioHardware& hardware, coreaudio::AudioObjectID object,
    const coreaudio::AudioObjectPropertyAddress& address);

} // namespace tovaro::AudioProperties
