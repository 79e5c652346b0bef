/*
 * Mirrors the CoreAudio C types and constants that the audio ports use, so the code above the port
 * and a macOS backend exchange the same numbers. fourCharCode builds four-character codes at
 * compile time, and every property selector, object scope, transport type and HAL status here
 * comes from it; audio-unit errors are plain negative numbers instead. The structs are plain
 * aggregates whose fields default to zero, and their defaulted comparisons compare them field by
 * field. A render callback receives an AudioBufferList whose buffers the caller owns, laid out as
 * an AudioStreamBasicDescription describes.
 */
#pragma once

#include <compare>
#include <cstdint>

// The CoreAudio vocabulary that the audio ports speak: object ids, property addresses, status
// codes, stream formats and buffer lists, with the platform's names and four-character-code
// values, so a macOS backend passes them through unchanged.
namespace tovaro::coreaudio {

using OSStatus = int32_t;
using AudioObjectID = uint32_t;
using AudioObjectPropertySelector = uint32_t;
using AudioObjectPropertyScope = uint32_t;
using AudioObjectPropertyElement = uint32_t;
using AudioUnitScope = uint32_t;
using AudioUnitElement = uint32_t;
using AudioFormatID = uint32_t;
using AudioFormatFlags = uint32_t;

// 'abcd' as the big-endian number CoreAudio uses for four-character codes.
constexpr uint32_t fourCharCode(const char (&code)[5])
{
    // Each character is cast to uint8_t first, so one above 0x7F is not sign-extended into the
    // higher bits. For "abcd" the result is 0x61626364, with the first character in the top byte.
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8)
        | uint32_t(uint8_t(code[3]));
}

// Names one property of an audio object: which property, in which scope, on which element. The
// defaulted three-way comparison orders by selector, then scope, then element, so an address can
// serve as a key of ordered containers such as std::map.
struct AudioObjectPropertyAddress {
    AudioObjectPropertySelector mSelector = 0;
    AudioObjectPropertyScope mScope = 0;
    AudioObjectPropertyElement mElement = 0;
    bool operator==(const AudioObjectPropertyAddress&) const = default;
    auto operator<=>(const AudioObjectPropertyAddress&) const = default;
};

inline constexpr OSStatus noErr = 0;
// Each HAL status is a four-character code cast to the signed OSStatus. All of their characters
// are ASCII, so each value stays positive and cannot collide with the negative audio-unit errors
// below.
inline constexpr OSStatus kAudioHardwareNotRunningError = OSStatus(fourCharCode("stop"));
inline constexpr OSStatus kAudioHardwareUnspecifiedError = OSStatus(fourCharCode("what"));
inline constexpr OSStatus kAudioHardwareUnknownPropertyError = OSStatus(fourCharCode("who?"));
inline constexpr OSStatus kAudioHardwareBadPropertySizeError = OSStatus(fourCharCode("!siz"));
inline constexpr OSStatus kAudioHardwareIllegalOperationError = OSStatus(fourCharCode("nope"));
inline constexpr OSStatus kAudioHardwareBadObjectError = OSStatus(fourCharCode("!obj"));
inline constexpr OSStatus kAudioHardwareBadDeviceError = OSStatus(fourCharCode("!dev"));
inline constexpr OSStatus kAudioHardwareUnsupportedOperationError = OSStatus(fourCharCode("unop"));

// Audio-unit errors are negative numbers, not four-character codes. Compare a returned OSStatus
// against them directly, and against noErr for success.
inline constexpr OSStatus kAudioUnitErr_InvalidProperty = -10879;
inline constexpr OSStatus kAudioUnitErr_InvalidParameter = -10878;
inline constexpr OSStatus kAudioUnitErr_InvalidElement = -10877;
inline constexpr OSStatus kAudioUnitErr_NoConnection = -10876;
inline constexpr OSStatus kAudioUnitErr_FailedInitialization = -10875;
inline constexpr OSStatus kAudioUnitErr_FormatNotSupported = -10868;
inline constexpr OSStatus kAudioUnitErr_Uninitialized = -10867;
inline constexpr OSStatus kAudioUnitErr_InvalidScope = -10866;
inline constexpr OSStatus kAudioUnitErr_CannotDoInCurrentContext = -10863;
inline constexpr OSStatus kAudioUnitErr_Initialized = -10849;
inline constexpr OSStatus kAudioUnitErr_InvalidPropertyValue = -10851;

// kAudioObjectUnknown (0) is the id that names no object. The system object, which the selectors
// below read devices and defaults from, has the fixed id 1.
inline constexpr AudioObjectID kAudioObjectUnknown = 0;
inline constexpr AudioObjectID kAudioObjectSystemObject = 1;

inline constexpr AudioObjectPropertyScope kAudioObjectPropertyScopeGlobal = fourCharCode("glob");
inline constexpr AudioObjectPropertyScope kAudioObjectPropertyScopeInput = fourCharCode("inpt");
inline constexpr AudioObjectPropertyScope kAudioObjectPropertyScopeOutput = fourCharCode("outp");
inline constexpr AudioObjectPropertyElement kAudioObjectPropertyElementMain = 0;

// System object.
inline constexpr AudioObjectPropertySelector kAudioHardwarePropertyDevices = fourCharCode("dev#");
inline constexpr AudioObjectPropertySelector kAudioHardwarePropertyDefaultInputDevice = fourCharCode("dIn ");
inline constexpr AudioObjectPropertySelector kAudioHardwarePropertyDefaultOutputDevice = fourCharCode("dOut");
inline constexpr AudioObjectPropertySelector kAudioHardwarePropertyProcessObjectList = fourCharCode("prs#");
// Every object.
inline constexpr AudioObjectPropertySelector kAudioObjectPropertyName = fourCharCode("lnam");
// Devices.
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyDeviceUID = fourCharCode("uid ");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyStreams = fourCharCode("stm#");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyTransportType = fourCharCode("tran");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyNominalSampleRate = fourCharCode("nsrt");
// Process objects (macOS 14.2 and later).
inline constexpr AudioObjectPropertySelector kAudioProcessPropertyPID = fourCharCode("ppid");
inline constexpr AudioObjectPropertySelector kAudioProcessPropertyBundleID = fourCharCode("pbid");
inline constexpr AudioObjectPropertySelector kAudioProcessPropertyIsRunningInput = fourCharCode("piri");
inline constexpr AudioObjectPropertySelector kAudioProcessPropertyIsRunningOutput = fourCharCode("piro");

inline constexpr uint32_t kAudioDeviceTransportTypeUnknown = 0;
inline constexpr uint32_t kAudioDeviceTransportTypeBuiltIn = fourCharCode("bltn");
inline constexpr uint32_t kAudioDeviceTransportTypeAggregate = fourCharCode("grup");
inline constexpr uint32_t kAudioDeviceTransportTypeVirtual = fourCharCode("virt");
inline constexpr uint32_t kAudioDeviceTransportTypePCI = fourCharCode("pci ");
inline constexpr uint32_t kAudioDeviceTransportTypeUSB = fourCharCode("usb ");
inline constexpr uint32_t kAudioDeviceTransportTypeFireWire = fourCharCode("1394");
inline constexpr uint32_t kAudioDeviceTransportTypeBluetooth = fourCharCode("blue");
inline constexpr uint32_t kAudioDeviceTransportTypeBluetoothLE = fourCharCode("blea");
inline constexpr uint32_t kAudioDeviceTransportTypeHDMI = fourCharCode("hdmi");
inline constexpr uint32_t kAudioDeviceTransportTypeDisplayPort = fourCharCode("dprt");
inline constexpr uint32_t kAudioDeviceTransportTypeAirPlay = fourCharCode("airp");
inline constexpr uint32_t kAudioDeviceTransportTypeAVB = fourCharCode("eavb");
inline constexpr uint32_t kAudioDeviceTransportTypeThunderbolt = fourCharCode("thun");

// Audio units.
inline constexpr AudioUnitScope kAudioUnitScope_Global = 0;
// Audio-unit scopes are small integers, unlike the four-character object scopes above. Both are
// uint32_t, so the compiler will not catch kAudioObjectPropertyScopeInput passed where an
// AudioUnitScope belongs.
inline constexpr AudioUnitScope kAudioUnitScope_Input = 1;
inline constexpr AudioUnitScope kAudioUnitScope_Output = 2;

inline constexpr uint32_t kAudioUnitType_Output = fourCharCode("auou");
inline constexpr uint32_t kAudioUnitSubType_HALOutput = fourCharCode("ahal");
inline constexpr uint32_t kAudioUnitManufacturer_Apple = fourCharCode("appl");

struct AudioComponentDescription {
    uint32_t componentType = 0;
    uint32_t componentSubType = 0;
    uint32_t componentManufacturer = 0;
    uint32_t componentFlags = 0;
    uint32_t componentFlagsMask = 0;
    bool operator==(const AudioComponentDescription&) const = default;
};

inline constexpr AudioFormatID kAudioFormatLinearPCM = fourCharCode("lpcm");
// Format flags are bits combined with bitwise OR. Packed 32-bit float is kAudioFormatFlagIsFloat |
// kAudioFormatFlagIsPacked, that is 1 | 8 = 9.
inline constexpr AudioFormatFlags kAudioFormatFlagIsFloat = 1u << 0;
inline constexpr AudioFormatFlags kAudioFormatFlagIsBigEndian = 1u << 1;
inline constexpr AudioFormatFlags kAudioFormatFlagIsSignedInteger = 1u << 2;
inline constexpr AudioFormatFlags kAudioFormatFlagIsPacked = 1u << 3;
inline constexpr AudioFormatFlags kAudioFormatFlagIsNonInterleaved = 1u << 5;

// For linear PCM the sizes follow from the channels. 48 kHz stereo interleaved 32-bit float has
// mBitsPerChannel 32, mBytesPerFrame 2 × 4 = 8, mFramesPerPacket 1 and mBytesPerPacket 8.
// Non-interleaved, each buffer carries one channel, so mBytesPerFrame is 4.
struct AudioStreamBasicDescription {
    double mSampleRate = 0;
    AudioFormatID mFormatID = 0;
    AudioFormatFlags mFormatFlags = 0;
    uint32_t mBytesPerPacket = 0;
    uint32_t mFramesPerPacket = 0;
    uint32_t mBytesPerFrame = 0;
    uint32_t mChannelsPerFrame = 0;
    uint32_t mBitsPerChannel = 0;
    uint32_t mReserved = 0;
    bool operator==(const AudioStreamBasicDescription&) const = default;
};

struct AudioBuffer {
    // mDataByteSize counts the bytes at mData, which the buffer does not own. For example, 512
    // frames of 8 bytes each fill 4096 bytes.
    uint32_t mNumberChannels = 0;
    uint32_t mDataByteSize = 0;
    void* mData = nullptr;
};

// CoreAudio's list ends in a variable-length array; here it points at the caller's buffers.
struct AudioBufferList {
    // mBuffers must point at mNumberBuffers entries that outlive the list. The list only borrows
    // them and frees nothing when it goes.
    uint32_t mNumberBuffers = 0;
    AudioBuffer* mBuffers = nullptr;
};

struct AudioTimeStamp {
    // As CoreAudio fills them, mSampleTime counts frames of the stream and mHostTime counts ticks
    // of the host clock. Both start at zero here.
    double mSampleTime = 0;
    uint64_t mHostTime = 0;
};

using AudioUnitRenderActionFlags = uint32_t;

// Called on the audio I/O thread for every buffer the unit needs. Must not allocate or block.
using AURenderCallback = OSStatus (*)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
    const AudioTimeStamp* inTimeStamp, uint32_t inBusNumber, uint32_t inNumberFrames, AudioBufferList* ioData);

} // namespace tovaro::coreaudio
