#pragma once

#include "macos/driver/PlatformAudio.h"

namespace tovaro::driver {

// The fixed objects of the plug-in: one plug-in, one device, two streams, nothing created later.
inline constexpr AudioObjectID kPlugInID = kAudioObjectPlugInObject; // 1
inline constexpr AudioObjectID kDeviceID = 2;
inline constexpr AudioObjectID kInputStreamID = 3;
inline constexpr AudioObjectID kOutputStreamID = 4;

enum class ObjectKind { plugIn, device, stream };

struct ObjectEntry {
    AudioObjectID id;
    ObjectKind kind;
    AudioClassID classID;
    AudioObjectID owner;
    bool isInput; // streams only
};

inline constexpr ObjectEntry kObjects[] = {
    {kPlugInID, ObjectKind::plugIn, kAudioPlugInClassID, kAudioObjectUnknown, false},
    {kDeviceID, ObjectKind::device, kAudioDeviceClassID, kPlugInID, false},
    {kInputStreamID, ObjectKind::stream, kAudioStreamClassID, kDeviceID, true},
    {kOutputStreamID, ObjectKind::stream, kAudioStreamClassID, kDeviceID, false},
};

inline constexpr const ObjectEntry* findObject(AudioObjectID id)
{
    for (const auto& entry : kObjects)
        if (entry.id == id) return &entry;
    return nullptr;
}

// Nominal rates the device offers, in Hz.
inline constexpr UInt32 kSampleRates[] = {16000, 44100, 48000, 96000};
inline constexpr UInt32 kDefaultSampleRate = 48000;
inline constexpr UInt32 kChannels = 2;
inline constexpr UInt32 kBytesPerFrame = kChannels * sizeof(Float32);
inline constexpr UInt32 kZeroTimeStampPeriod = 4096; // frames
inline constexpr UInt32 kSafetyOffset = 64; // frames

// Interleaved stereo 32-bit float: the one format of both streams.
inline constexpr AudioStreamBasicDescription streamFormat(Float64 sampleRate)
{
    AudioStreamBasicDescription format{};
    format.mSampleRate = sampleRate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
    format.mBytesPerPacket = kBytesPerFrame;
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = kBytesPerFrame;
    format.mChannelsPerFrame = kChannels;
    format.mBitsPerChannel = 32;
    return format;
}

// The texts the plug-in publishes, as constant strings (immortal: retaining them allocates nothing).
namespace texts {
inline CFStringRef manufacturer()
{
    return CFSTR("Vendrel");
}
inline CFStringRef resourceBundle()
{
    return CFSTR("");
}
inline CFStringRef deviceName()
{
    return CFSTR("Vendrel Remote Mic");
}
inline CFStringRef inputStreamName()
{
    return CFSTR("Vendrel Remote Mic Input");
}
inline CFStringRef outputStreamName()
{
    return CFSTR("Vendrel Remote Mic Output");
}
inline CFStringRef deviceUID()
{
    return CFSTR("com.vendrel.audio.virtual-mic.device");
}
inline CFStringRef modelUID()
{
    return CFSTR("com.vendrel.audio.virtual-mic.model");
}
} // namespace texts

} // namespace tovaro::driver
