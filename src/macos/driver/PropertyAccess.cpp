/*
 * Implements the property entry points on top of lookup, which fills a PropertyInfo with the
 * property's current value, size, element size and settability. The readers check the driver
 * reference and their out pointers, then answer from that PropertyInfo. getProperty also fills in
 * the UID translation from its qualifier and trims the copy to whole elements when the buffer is
 * short. setProperty accepts only what lookup marks settable, with a payload of exact size. It
 * routes stream activation to setStreamActive and every rate or format change to requestRate.
 */
#include "macos/driver/PropertyAccess.h"

#include "macos/driver/Configuration.h"
#include "macos/driver/DriverState.h"
#include "macos/driver/ObjectModel.h"
#include "macos/driver/PropertyLookup.h"

#include <cstring>

namespace tovaro::driver {

namespace {

// 2 when the qualifier is a string equal to the device's UID, else 0.
AudioObjectID translateUID(CFStringRef uid)
{
    // A null qualifier, or a CF object that is not a string, answers unknown before CFEqual is
    // reached.
    if (!uid || CFGetTypeID(uid) != CFStringGetTypeID()) return kAudioObjectUnknown;
    return CFEqual(uid, texts::deviceUID()) ? kDeviceID : kAudioObjectUnknown;
}

bool isTranslateUID(AudioObjectID objectID, const AudioObjectPropertyAddress& address)
{
    // Only the plug-in object has this selector in plugInProperty, so only there does the
    // qualifier change the answer.
    return objectID == kPlugInID && address.mSelector == kAudioPlugInPropertyTranslateUIDToDevice;
}

bool isStreamFormat(AudioObjectPropertySelector selector)
{
    return selector == kAudioStreamPropertyVirtualFormat || selector == kAudioStreamPropertyPhysicalFormat;
}

// The stream format in every field but the sample rate (the reserved field is not part of it).
bool matchesStreamFormat(const AudioStreamBasicDescription& format)
{
    // Building the expected description at the caller's own rate makes the rate field irrelevant
    // here; requestRate judges the rate afterwards.
    const AudioStreamBasicDescription expected = streamFormat(format.mSampleRate);
    return format.mFormatID == expected.mFormatID && format.mFormatFlags == expected.mFormatFlags
        && format.mBytesPerPacket == expected.mBytesPerPacket && format.mFramesPerPacket == expected.mFramesPerPacket
        && format.mBytesPerFrame == expected.mBytesPerFrame && format.mChannelsPerFrame == expected.mChannelsPerFrame
        && format.mBitsPerChannel == expected.mBitsPerChannel;
}

} // namespace

Boolean hasProperty(
    AudioServerPlugInDriverRef driver, AudioObjectID objectID, pid_t, const AudioObjectPropertyAddress* address)
{
    // A foreign driver reference reads as "no such property", since this slot can only return a
    // Boolean.
    if (!isDriver(driver)) return false;
    PropertyInfo info;
    return lookup(objectID, address, info) == kAudioHardwareNoError;
}

OSStatus isSettable(AudioServerPlugInDriverRef driver, AudioObjectID objectID, pid_t,
    const AudioObjectPropertyAddress* address, Boolean* outIsSettable)
{
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    if (!outIsSettable) return kAudioHardwareIllegalOperationError;
    PropertyInfo info;
    if (OSStatus status = lookup(objectID, address, info); status != kAudioHardwareNoError) return status;
    *outIsSettable = info.settable;
    return kAudioHardwareNoError;
}

OSStatus propertySize(AudioServerPlugInDriverRef driver, AudioObjectID objectID, pid_t,
    const AudioObjectPropertyAddress* address, UInt32, const void*, UInt32* outSize)
{
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    if (!outSize) return kAudioHardwareIllegalOperationError;
    PropertyInfo info;
    // Reports the full value size, whatever the qualifier; for the UID translation that is one
    // AudioObjectID.
    if (OSStatus status = lookup(objectID, address, info); status != kAudioHardwareNoError) return status;
    *outSize = info.size;
    return kAudioHardwareNoError;
}

OSStatus getProperty(AudioServerPlugInDriverRef driver, AudioObjectID objectID, pid_t,
    const AudioObjectPropertyAddress* address, UInt32 qualifierSize, const void* qualifier, UInt32 dataSize,
    UInt32* outSize, void* outData)
{
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    if (!outSize || !outData) return kAudioHardwareIllegalOperationError;
    PropertyInfo info;
    // lookup validates the object, element and scope before any qualifier is read.
    if (OSStatus status = lookup(objectID, address, info); status != kAudioHardwareNoError) return status;

    if (isTranslateUID(objectID, *address)) {
        // The qualifier must be exactly one CFStringRef. memcpy reads it without assuming anything
        // about the alignment of qualifier.
        if (qualifierSize != sizeof(CFStringRef)) return kAudioHardwareBadPropertySizeError;
        if (!qualifier) return kAudioHardwareIllegalOperationError;
        CFStringRef uid;
        std::memcpy(&uid, qualifier, sizeof uid);
        // Replaces the placeholder that lookup stored with the translated ID, which may still be
        // kAudioObjectUnknown.
        info.set<AudioObjectID>(translateUID(uid));
    }

    UInt32 size = info.size;
    if (dataSize < size) {
        // A short buffer receives whole elements; a value that is not an array does not fit at all.
        if (info.elementSize == 0) return kAudioHardwareBadPropertySizeError;
        // Example: two AudioObjectIDs (8 bytes, element size 4) read into a 6-byte buffer copy 4
        // bytes. Into a 3-byte buffer they copy 0 bytes and still succeed.
        size = info.elementSize * (dataSize / info.elementSize);
    }
    // A string value is retained once more, so the reader owns the reference it receives and must
    // release it.
    if (info.isCFType) {
        CFTypeRef object;
        std::memcpy(&object, info.value, sizeof object);
        CFRetain(object);
    }
    // Skips the copy for empty arrays and for trims down to zero bytes.
    if (size > 0) std::memcpy(outData, info.value, size);
    *outSize = size;
    return kAudioHardwareNoError;
}

OSStatus setProperty(AudioServerPlugInDriverRef driver, AudioObjectID objectID, pid_t,
    const AudioObjectPropertyAddress* address, UInt32, const void*, UInt32 dataSize, const void* data)
{
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    if (!data) return kAudioHardwareIllegalOperationError;
    PropertyInfo info;
    // Unknown and read-only properties both report illegal operation here, not unknown property.
    if (lookup(objectID, address, info) != kAudioHardwareNoError || !info.settable)
        return kAudioHardwareIllegalOperationError;
    // The payload must match the current value's size exactly, e.g. 8 bytes for the Float64
    // nominal rate.
    if (dataSize != info.size) return kAudioHardwareBadPropertySizeError;

    const AudioObjectPropertySelector selector = address->mSelector;
    if (selector == kAudioStreamPropertyIsActive) {
        UInt32 active;
        std::memcpy(&active, data, sizeof active);
        // Only 0 and 1 are accepted as the activity flag.
        if (active > 1) return kAudioHardwareIllegalOperationError;
        return setStreamActive(objectID, active == 1, *address);
    }
    if (selector == kAudioDevicePropertyNominalSampleRate) {
        Float64 rate;
        std::memcpy(&rate, data, sizeof rate);
        // Whether the rate is offered is decided by requestRate, not here.
        return requestRate(rate);
    }
    if (isStreamFormat(selector)) {
        AudioStreamBasicDescription format;
        std::memcpy(&format, data, sizeof format);
        // A description that differs in any compared field is refused before its rate is
        // considered.
        if (!matchesStreamFormat(format)) return kAudioDeviceUnsupportedFormatError;
        return requestRate(format.mSampleRate);
    }
    // Reached by any selector that lookup marks settable but that is not handled above.
    return kAudioHardwareIllegalOperationError;
}

} // namespace tovaro::driver
