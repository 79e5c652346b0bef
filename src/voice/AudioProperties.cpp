/*
 * Implements the typed reads on top of the port's raw byte and string reads. Fixed-size numbers
 * share one template that accepts a read only when its length equals the type's size. Id lists are
 * read from the system object in two steps, size and then data. Strings and sizes pass straight
 * through.
 */
#include "voice/AudioProperties.h"

#include <cstring>

namespace tovaro::AudioProperties {

using namespace coreaudio;

namespace {

template <typename T>
std::optional<T> fixedSizeValue(
    const AudioHardware& hardware, AudioObjectID object, const AudioObjectPropertyAddress& address)
{
    auto data = hardware.propertyData(object, address, sizeof(T));
    // A read of the wrong length, e.g. 3 bytes for a uint32_t or 4 for a double, means the value
    // is not in the form asked for, so nothing is copied. The memcpy also frees the caller from
    // caring how the returned bytes are aligned.
    if (!data || data->size() != sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, data->data(), sizeof(T));
    return value;
}

} // namespace

AudioObjectPropertyAddress address(AudioObjectPropertySelector selector, AudioObjectPropertyScope scope)
{
    return {selector, scope, kAudioObjectPropertyElementMain};
}

std::optional<std::vector<AudioObjectID>> ids(const AudioHardware& hardware, AudioObjectPropertySelector selector)
{
    const auto where = address(selector);
    const auto size = hardware.propertyDataSize(kAudioObjectSystemObject, where);
    // A size such as 10 bytes is refused outright rather than cut down to two ids.
    if (!size || *size % sizeof(AudioObjectID) != 0) return std::nullopt;
    // A known-empty list needs no second call to the hardware.
    if (*size == 0) return std::vector<AudioObjectID>{};
    const auto data = hardware.propertyData(kAudioObjectSystemObject, where, *size);
    if (!data) return std::nullopt;
    // The list may have shrunk between the two reads; only whole ids count.
    std::vector<AudioObjectID> result(data->size() / sizeof(AudioObjectID));
    // The copy is skipped when nothing fits. For example, 9 returned bytes give two ids, and the
    // stray byte is dropped.
    if (!result.empty()) std::memcpy(result.data(), data->data(), result.size() * sizeof(AudioObjectID));
    return result;
}

std::optional<uint32_t> dataSize(
    const AudioHardware& hardware, AudioObjectID object, const AudioObjectPropertyAddress& address)
{
    return hardware.propertyDataSize(object, address);
}

std::optional<uint32_t> uint32Value(
    const AudioHardware& hardware, AudioObjectID object, const AudioObjectPropertyAddress& address)
{
    return fixedSizeValue<uint32_t>(hardware, object, address);
}

std::optional<int32_t> int32Value(
    const AudioHardware& hardware, AudioObjectID object, const AudioObjectPropertyAddress& address)
{
    return fixedSizeValue<int32_t>(hardware, object, address);
}

std::optional<double> float64Value(
    const AudioHardware& hardware, AudioObjectID object, const AudioObjectPropertyAddress& address)
{
    return fixedSizeValue<double>(hardware, object, address);
}

std::optional<std::string> stringValue(
    const AudioHardware& hardware, AudioObjectID object, const AudioObjectPropertyAddress& address)
{
    return hardware.stringProperty(object, address);
}

} // namespace tovaro::AudioProperties
