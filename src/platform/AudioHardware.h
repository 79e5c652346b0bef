#pragma once

#include "platform/AudioOutputUnit.h"
#include "platform/CoreAudioTypes.h"

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tovaro {

struct OperatingSystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    bool operator==(const OperatingSystemVersion&) const = default;
    auto operator<=>(const OperatingSystemVersion&) const = default;
};

// The audio hardware of the machine as CoreAudio's object model presents it: the system object
// (kAudioObjectSystemObject) lists devices and process objects and holds the default devices;
// each device and process answers property reads by selector, scope and element.
//
// The port speaks at the level of property data so that the logic decides what counts as a
// readable value (a data size that is a whole number of ids, a 4-byte flag, a finite rate), as
// it must on the real system. Reads return nullopt where CoreAudio returns an error status.
//
// Thread: main queue only, like every caller of it. Output units created here render on their
// own thread (see AudioOutputUnit).
class AudioHardware {
public:
    virtual ~AudioHardware() = default;

    // AudioObjectGetPropertyDataSize.
    virtual std::optional<uint32_t> propertyDataSize(
        coreaudio::AudioObjectID object, const coreaudio::AudioObjectPropertyAddress& address) const = 0;
    // AudioObjectGetPropertyData with a buffer of `capacity` bytes: at most that many bytes.
    virtual std::optional<std::vector<uint8_t>> propertyData(coreaudio::AudioObjectID object,
        const coreaudio::AudioObjectPropertyAddress& address, uint32_t capacity) const = 0;
    // A property whose value is a CFString (names, UIDs, bundle ids): nullopt when the read fails
    // or yields no string.
    virtual std::optional<std::string> stringProperty(
        coreaudio::AudioObjectID object, const coreaudio::AudioObjectPropertyAddress& address) const = 0;
    // AudioObjectSetPropertyData: the status CoreAudio reports (noErr on success).
    virtual coreaudio::OSStatus setPropertyData(coreaudio::AudioObjectID object,
        const coreaudio::AudioObjectPropertyAddress& address, std::span<const uint8_t> data)
        = 0;

    // AudioComponentFindNext + AudioComponentInstanceNew: nullptr when no such component exists
    // or the instance cannot be created. Destroying the unit disposes the instance.
    virtual std::unique_ptr<AudioOutputUnit> newOutputUnit(const coreaudio::AudioComponentDescription& description) = 0;

    // Version of the running operating system (process objects exist from macOS 14.2 on).
    virtual OperatingSystemVersion operatingSystemVersion() const = 0;
    // Whether the system object lists process objects that say who records: on macOS from 14.2
    // on; other systems answer for themselves.
    virtual bool hasProcessObjects() const { return operatingSystemVersion() >= processObjectsSince; }

    // macOS 14.2: the first version with process objects.
    static constexpr OperatingSystemVersion processObjectsSince{14, 2, 0};
    // Process id of this application, as process objects report it.
    virtual int32_t currentProcessId() const = 0;
};

} // namespace tovaro
