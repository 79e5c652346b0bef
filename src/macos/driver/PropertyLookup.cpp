/*
 * Resolves one property address on one object into a filled PropertyInfo, and is the single place
 * that decides which properties exist, what they hold and which may be set. lookup finds the
 * object, filters element and scope, and answers owner, class and base class for every object. It
 * then hands off to one handler per object kind: plug-in, device or stream. Device properties
 * split into those that depend on scope and a global-only remainder. Live values such as the rate,
 * the running state and stream activity are read from shared atomics on each call, so each answer
 * reflects the state at that moment.
 */
#include "macos/driver/PropertyLookup.h"

#include "macos/driver/DriverState.h"
#include "macos/driver/ObjectModel.h"

#include <cstddef>
#include <iterator>

namespace tovaro::driver {

namespace {

constexpr OSStatus kUnknown = kAudioHardwareUnknownPropertyError;

// AudioChannelLayout with room for its two descriptions.
struct StereoChannelLayout {
    AudioChannelLayoutTag mChannelLayoutTag;
    AudioChannelBitmap mChannelBitmap;
    UInt32 mNumberChannelDescriptions;
    AudioChannelDescription mChannelDescriptions[2];
};
// 52 bytes is the 12-byte header plus two 20-byte descriptions. The offset check keeps the record
// readable as an AudioChannelLayout whose description array has two entries.
static_assert(sizeof(StereoChannelLayout) == 52);
static_assert(
    offsetof(StereoChannelLayout, mChannelDescriptions) == offsetof(AudioChannelLayout, mChannelDescriptions));

// The layout is given by its descriptions rather than a tag: channel one is labelled left and
// channel two right.
constexpr StereoChannelLayout kStereoLayout = {kAudioChannelLayoutTag_UseChannelDescriptions, 0, 2,
    {{kAudioChannelLabel_Left, 0, {0, 0, 0}}, {kAudioChannelLabel_Right, 0, {0, 0, 0}}}};

struct OfferedFormats {
    // One ranged description for each entry of gRates.
    AudioStreamRangedDescription formats[std::size(gRates)];
};

constexpr OfferedFormats offeredFormats()
{
    OfferedFormats offered{};
    // Each format is built at its range's minimum rate and paired with that same range.
    for (size_t i = 0; i < std::size(gRates); ++i) offered.formats[i] = {streamFormat(gRates[i].mMinimum), gRates[i]};
    return offered;
}
constexpr OfferedFormats kOfferedFormats = offeredFormats();
// Four ranged descriptions of 56 bytes each fill exactly 224 bytes. Adding a rate therefore breaks
// the build unless PropertyInfo::kCapacity grows with it.
static_assert(sizeof kOfferedFormats.formats == PropertyInfo::kCapacity);

UInt32 flag(bool value)
{
    // Flag properties travel as UInt32 0 or 1.
    return value ? 1 : 0;
}

// ---- One handler per object class; each answers only for the selectors in its table.

OSStatus plugInProperty(AudioObjectPropertySelector selector, PropertyInfo& info)
{
    // The plug-in owns exactly one object, the device.
    static constexpr AudioObjectID devices[] = {kDeviceID};
    switch (selector) {
    case kAudioObjectPropertyCustomPropertyInfoList:
        // An empty list whose element size is one custom-property record, so the size query
        // answers 0.
        return info.setEmptyArray<AudioServerPlugInCustomPropertyInfo>();
    case kAudioPlugInPropertyDeviceList:
    case kAudioObjectPropertyOwnedObjects:
        return info.setArray(devices);
    case kAudioObjectPropertyManufacturer:
        return info.setString(texts::manufacturer());
    case kAudioPlugInPropertyResourceBundle:
        return info.setString(texts::resourceBundle());
    case kAudioPlugInPropertyTranslateUIDToDevice:
        // The answer depends on the qualifier; the reader fills it in.
        return info.set<AudioObjectID>(kAudioObjectUnknown);
    default:
        return kUnknown;
    }
}

OSStatus deviceStreams(AudioObjectPropertyScope scope, PropertyInfo& info)
{
    static constexpr AudioObjectID both[] = {kInputStreamID, kOutputStreamID};
    static constexpr AudioObjectID input[] = {kInputStreamID};
    static constexpr AudioObjectID output[] = {kOutputStreamID};
    // An input or output scope lists only that direction's stream; global scope lists both.
    if (scope == kAudioObjectPropertyScopeInput) return info.setArray(input);
    if (scope == kAudioObjectPropertyScopeOutput) return info.setArray(output);
    return info.setArray(both);
}

OSStatus deviceGlobalProperty(AudioObjectPropertySelector selector, PropertyInfo& info)
{
    static constexpr AudioObjectID related[] = {kDeviceID};
    switch (selector) {
    case kAudioObjectPropertyName:
        return info.setString(texts::deviceName());
    case kAudioObjectPropertyManufacturer:
        return info.setString(texts::manufacturer());
    case kAudioDevicePropertyDeviceUID:
        return info.setString(texts::deviceUID());
    case kAudioDevicePropertyModelUID:
        return info.setString(texts::modelUID());
    case kAudioDevicePropertyTransportType:
        return info.set<UInt32>(kAudioDeviceTransportTypeVirtual);
    case kAudioDevicePropertyRelatedDevices:
        return info.setArray(related);
    case kAudioDevicePropertyClockDomain:
        return info.set<UInt32>(0);
    case kAudioDevicePropertyDeviceIsAlive:
        return info.set<UInt32>(1);
    case kAudioDevicePropertyDeviceIsRunning:
        // The device counts as running while gIOClients is above zero.
        return info.set<UInt32>(flag(gIOClients.load(std::memory_order_acquire) > 0));
    case kAudioDevicePropertyIsHidden:
        return info.set<UInt32>(0);
    case kAudioDevicePropertyClockAlgorithm:
        return info.set<UInt32>(kAudioDeviceClockAlgorithmSimpleIIR);
    case kAudioDevicePropertyClockIsStable:
        return info.set<UInt32>(1);
    case kAudioDevicePropertyZeroTimeStampPeriod:
        return info.set<UInt32>(kZeroTimeStampPeriod);
    case kAudioDevicePropertyNominalSampleRate:
        // The only settable device property; it reports the rate current at the moment of the
        // call.
        return info.set<Float64>(gRate.load(std::memory_order_acquire), true);
    case kAudioDevicePropertyAvailableNominalSampleRates:
        // The element size of one AudioValueRange lets a short buffer receive whole ranges.
        return info.setArray(gRates);
    case kAudioObjectPropertyCustomPropertyInfoList:
        return info.setEmptyArray<AudioServerPlugInCustomPropertyInfo>();
    default:
        return kUnknown;
    }
}

OSStatus deviceProperty(const AudioObjectPropertyAddress& address, PropertyInfo& info)
{
    // Channels 1 and 2 form the stereo pair.
    static constexpr UInt32 stereoPair[] = {1, 2};
    const AudioObjectPropertyScope scope = address.mScope;
    // The selectors below answer in every scope that reaches here, unless they test global.
    const bool global = scope == kAudioObjectPropertyScopeGlobal;
    switch (address.mSelector) {
    case kAudioObjectPropertyControlList:
        return info.setEmptyArray<AudioObjectID>();
    case kAudioDevicePropertyLatency:
        return info.set<UInt32>(0);
    case kAudioDevicePropertySafetyOffset:
        return info.set<UInt32>(kSafetyOffset);
    case kAudioDevicePropertyDeviceCanBeDefaultDevice:
    case kAudioDevicePropertyDeviceCanBeDefaultSystemDevice:
        // A microphone only: never the default output.
        return info.set<UInt32>(flag(scope == kAudioObjectPropertyScopeInput));
    case kAudioDevicePropertyPreferredChannelLayout:
        // Stored as one indivisible 52-byte value, so a shorter read buffer gets a size error
        // instead of a partial layout.
        return info.set(kStereoLayout);
    case kAudioObjectPropertyOwnedObjects:
    case kAudioDevicePropertyStreams:
        // A device's owned objects are its streams, filtered by scope in the same way as the
        // stream list.
        return deviceStreams(scope, info);
    case kAudioDevicePropertyPreferredChannelsForStereo:
        // Stereo channels exist only per direction, so the global scope reports unknown.
        return global ? kUnknown : info.set(stereoPair);
    default:
        // Everything else is global-only. For example, the device name requested in input scope is
        // unknown.
        return global ? deviceGlobalProperty(address.mSelector, info) : kUnknown;
    }
}

OSStatus streamProperty(const ObjectEntry& stream, AudioObjectPropertySelector selector, PropertyInfo& info)
{
    switch (selector) {
    case kAudioObjectPropertyName:
        return info.setString(stream.isInput ? texts::inputStreamName() : texts::outputStreamName());
    case kAudioStreamPropertyDirection:
        // Direction 1 means input and 0 means output.
        return info.set<UInt32>(flag(stream.isInput));
    case kAudioStreamPropertyTerminalType:
        return info.set<UInt32>(stream.isInput ? kAudioStreamTerminalTypeMicrophone : kAudioStreamTerminalTypeLine);
    case kAudioStreamPropertyStartingChannel:
        return info.set<UInt32>(1);
    case kAudioStreamPropertyLatency:
        return info.set<UInt32>(0);
    case kAudioStreamPropertyIsActive: {
        // Input activity is bit 0 of gInputState; output activity has its own flag.
        const bool active = stream.isInput ? (gInputState.load(std::memory_order_acquire) & 1) != 0
                                           : gOutputActive.load(std::memory_order_acquire);
        return info.set<UInt32>(flag(active), true);
    }
    case kAudioStreamPropertyVirtualFormat:
    case kAudioStreamPropertyPhysicalFormat:
        // Both formats report the current rate and are settable; setProperty checks a new value
        // against the same streamFormat.
        return info.set(streamFormat(gRate.load(std::memory_order_acquire)), true);
    case kAudioStreamPropertyAvailableVirtualFormats:
    case kAudioStreamPropertyAvailablePhysicalFormats:
        // Both format lists answer from the one compile-time table.
        return info.setArray(kOfferedFormats.formats);
    default:
        return kUnknown;
    }
}

} // namespace

OSStatus lookup(AudioObjectID objectID, const AudioObjectPropertyAddress* address, PropertyInfo& info)
{
    const ObjectEntry* object = findObject(objectID);
    // An unknown object is reported before the address is examined, so a bad object with a null
    // address still reports bad object.
    if (!object) return kAudioHardwareBadObjectError;
    if (!address) return kAudioHardwareIllegalOperationError;
    // Only the main element exists; wildcard and numbered elements are unknown.
    if (address->mElement != kAudioObjectPropertyElementMain) return kUnknown;

    if (address->mScope == kAudioObjectPropertyScopeInput || address->mScope == kAudioObjectPropertyScopeOutput)
        return object->kind == ObjectKind::device ? deviceProperty(*address, info) : kUnknown;
    // Play-through, wildcard and any other scope are unknown.
    if (address->mScope != kAudioObjectPropertyScopeGlobal) return kUnknown;

    switch (address->mSelector) {
    case kAudioObjectPropertyOwner:
        // Owner, class and base class are answered the same way for every object kind, before
        // dispatch.
        return info.set<AudioObjectID>(object->owner);
    case kAudioObjectPropertyClass:
        return info.set<AudioClassID>(object->classID);
    case kAudioObjectPropertyBaseClass:
        return info.set<AudioClassID>(kAudioObjectClassID);
    default:
        break;
    }
    switch (object->kind) {
    case ObjectKind::plugIn:
        return plugInProperty(address->mSelector, info);
    case ObjectKind::device:
        return deviceProperty(*address, info);
    case ObjectKind::stream:
        return streamProperty(*object, address->mSelector, info);
    }
    // Reached only if kind holds a value outside the three handled.
    return kUnknown;
}

} // namespace tovaro::driver
