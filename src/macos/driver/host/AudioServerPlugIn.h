/*
 * Supplies the host ABI that the driver compiles against. It covers COM result codes and interface
 * identifiers, object and property codes, error codes, stream-format and channel-layout records,
 * time stamps, and the two function tables exchanged with the host. Most codes are computed at
 * compile time by cflite::fourCC. The records are plain structs whose field order and widths
 * define the bytes the host reads and writes as property data. The host calls the driver through
 * AudioServerPlugInDriverInterface, and the driver calls back through
 * AudioServerPlugInHostInterface.
 */
#pragma once

// The host-facing interface of an audio server plug-in, declared with the platform's names and
// values for builds where the platform's SDK is absent. Only what this driver and its tests use
// is declared. Layouts and slot orders follow the platform's ABI so that a host built against
// either declaration can drive the plug-in; numeric constants are the platform's four-character
// codes.

#include "macos/driver/host/CoreFoundationLite.h"

#include <sys/types.h>

namespace cflite {
// Packs four characters with the first one as the top byte. For example, 'a','b','c','d' (0x61 to
// 0x64) gives 0x61626364. The parameter is an array of exactly five chars, so only four-character
// literals compile.
constexpr UInt32 fourCC(const char (&code)[5])
{
    // Casting through UInt8 stops a char with its high bit set from sign-extending into the upper
    // bytes.
    return (static_cast<UInt32>(static_cast<UInt8>(code[0])) << 24)
        | (static_cast<UInt32>(static_cast<UInt8>(code[1])) << 16)
        | (static_cast<UInt32>(static_cast<UInt8>(code[2])) << 8) | static_cast<UInt32>(static_cast<UInt8>(code[3]));
}
} // namespace cflite

// ---- COM plumbing of the plug-in model

typedef SInt32 HRESULT;
// COM counts are 32 bits wide here.
typedef UInt32 ULONG;
typedef void* LPVOID;
// The identifier is passed by value as raw bytes, which is why queryInterface compares it with
// memcmp.
typedef CFUUIDBytes REFIID;

// Success is zero; the E_ codes below set the top bit, so as SInt32 they are negative.
#define S_OK (static_cast<HRESULT>(0))
#define E_NOINTERFACE (static_cast<HRESULT>(0x80000004))
#define E_POINTER (static_cast<HRESULT>(0x80000005))

// Built at compile time by cflite::constantUUID and accepted by queryInterface alongside the
// driver interface identifier.
#define IUnknownUUID                                                                                                   \
    (cflite::constantUUID<0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,    \
        0x46>())

// 443ABAB8-E7B3-491A-B985-BEB9187030DB
#define kAudioServerPlugInTypeUUID                                                                                     \
    (cflite::constantUUID<0x44, 0x3A, 0xBA, 0xB8, 0xE7, 0xB3, 0x49, 0x1A, 0xB9, 0x85, 0xBE, 0xB9, 0x18, 0x70, 0x30,    \
        0xDB>())

// EEA5773D-CC43-49F1-8E00-8F96E7D23B17
#define kAudioServerPlugInDriverInterfaceUUID                                                                          \
    (cflite::constantUUID<0xEE, 0xA5, 0x77, 0x3D, 0xCC, 0x43, 0x49, 0xF1, 0x8E, 0x00, 0x8F, 0x96, 0xE7, 0xD2, 0x3B,    \
        0x17>())

// ---- Objects and properties

typedef UInt32 AudioObjectID;
typedef UInt32 AudioClassID;
typedef UInt32 AudioObjectPropertySelector;
typedef UInt32 AudioObjectPropertyScope;
typedef UInt32 AudioObjectPropertyElement;
typedef UInt32 AudioFormatID;
typedef UInt32 AudioFormatFlags;
typedef UInt32 AudioChannelLabel;
typedef UInt32 AudioChannelLayoutTag;
typedef UInt32 AudioChannelBitmap;
typedef UInt32 AudioChannelFlags;

// Names one property: the selector says what, the scope says which side, and the element says
// which element. lookup accepts only the main element.
struct AudioObjectPropertyAddress {
    AudioObjectPropertySelector mSelector;
    AudioObjectPropertyScope mScope;
    AudioObjectPropertyElement mElement;
};

// The plug-in object always has ID 1 and unknown is 0, so no real object can have ID 0.
enum : AudioObjectID { kAudioObjectUnknown = 0, kAudioObjectPlugInObject = 1 };

// lookup answers only the global, input and output scopes; play-through and wildcard give unknown
// property.
enum : AudioObjectPropertyScope {
    kAudioObjectPropertyScopeGlobal = cflite::fourCC("glob"),
    kAudioObjectPropertyScopeInput = cflite::fourCC("inpt"),
    kAudioObjectPropertyScopeOutput = cflite::fourCC("outp"),
    kAudioObjectPropertyScopePlayThrough = cflite::fourCC("ptru"),
    kAudioObjectPropertyScopeWildcard = cflite::fourCC("****"),
};

// Element 0 is the main element; the all-ones wildcard is rejected by lookup.
enum : AudioObjectPropertyElement {
    kAudioObjectPropertyElementMain = 0,
    kAudioObjectPropertyElementWildcard = 0xFFFFFFFF,
};

// Each object reports its own class, and every object reports kAudioObjectClassID as its base
// class.
enum : AudioClassID {
    kAudioObjectClassID = cflite::fourCC("aobj"),
    kAudioPlugInClassID = cflite::fourCC("aplg"),
    kAudioDeviceClassID = cflite::fourCC("adev"),
    kAudioStreamClassID = cflite::fourCC("astr"),
};

// One enum holds selectors for all object kinds. kAudioDevicePropertyLatency and
// kAudioStreamPropertyLatency share a code, so the object's kind, not the code, decides which
// handler answers.
enum : AudioObjectPropertySelector {
    kAudioObjectPropertyBaseClass = cflite::fourCC("bcls"),
    kAudioObjectPropertyClass = cflite::fourCC("clas"),
    kAudioObjectPropertyOwner = cflite::fourCC("stdv"),
    kAudioObjectPropertyName = cflite::fourCC("lnam"),
    kAudioObjectPropertyModelName = cflite::fourCC("lmod"),
    kAudioObjectPropertyManufacturer = cflite::fourCC("lmak"),
    kAudioObjectPropertyElementName = cflite::fourCC("lchn"),
    kAudioObjectPropertyOwnedObjects = cflite::fourCC("ownd"),
    kAudioObjectPropertyIdentify = cflite::fourCC("iden"),
    kAudioObjectPropertySerialNumber = cflite::fourCC("snum"),
    kAudioObjectPropertyFirmwareVersion = cflite::fourCC("fwvn"),
    kAudioObjectPropertyControlList = cflite::fourCC("ctrl"),
    kAudioObjectPropertyCustomPropertyInfoList = cflite::fourCC("cust"),

    // Plug-in selectors; only the device list, translation and resource bundle are answered.
    kAudioPlugInPropertyBundleID = cflite::fourCC("piid"),
    kAudioPlugInPropertyDeviceList = cflite::fourCC("dev#"),
    kAudioPlugInPropertyTranslateUIDToDevice = cflite::fourCC("uidd"),
    kAudioPlugInPropertyBoxList = cflite::fourCC("box#"),
    kAudioPlugInPropertyClockDeviceList = cflite::fourCC("clk#"),
    kAudioPlugInPropertyResourceBundle = cflite::fourCC("rsrc"),

    // Device selectors; several of them answer only in global scope.
    kAudioDevicePropertyConfigurationApplication = cflite::fourCC("capp"),
    // The trailing space is the fourth character that fourCC requires.
    kAudioDevicePropertyDeviceUID = cflite::fourCC("uid "),
    kAudioDevicePropertyModelUID = cflite::fourCC("muid"),
    kAudioDevicePropertyTransportType = cflite::fourCC("tran"),
    kAudioDevicePropertyRelatedDevices = cflite::fourCC("akin"),
    kAudioDevicePropertyClockDomain = cflite::fourCC("clkd"),
    kAudioDevicePropertyDeviceIsAlive = cflite::fourCC("livn"),
    kAudioDevicePropertyDeviceIsRunning = cflite::fourCC("goin"),
    kAudioDevicePropertyDeviceCanBeDefaultDevice = cflite::fourCC("dflt"),
    kAudioDevicePropertyDeviceCanBeDefaultSystemDevice = cflite::fourCC("sflt"),
    kAudioDevicePropertyLatency = cflite::fourCC("ltnc"),
    kAudioDevicePropertyStreams = cflite::fourCC("stm#"),
    kAudioDevicePropertySafetyOffset = cflite::fourCC("saft"),
    kAudioDevicePropertyNominalSampleRate = cflite::fourCC("nsrt"),
    kAudioDevicePropertyAvailableNominalSampleRates = cflite::fourCC("nsr#"),
    kAudioDevicePropertyIcon = cflite::fourCC("icon"),
    kAudioDevicePropertyIsHidden = cflite::fourCC("hidn"),
    kAudioDevicePropertyPreferredChannelsForStereo = cflite::fourCC("dch2"),
    kAudioDevicePropertyPreferredChannelLayout = cflite::fourCC("srnd"),
    kAudioDevicePropertyZeroTimeStampPeriod = cflite::fourCC("ring"),
    kAudioDevicePropertyClockAlgorithm = cflite::fourCC("clok"),
    kAudioDevicePropertyClockIsStable = cflite::fourCC("cstb"),

    // Stream selectors, answered by streamProperty only in global scope.
    kAudioStreamPropertyIsActive = cflite::fourCC("sact"),
    kAudioStreamPropertyDirection = cflite::fourCC("sdir"),
    kAudioStreamPropertyTerminalType = cflite::fourCC("term"),
    kAudioStreamPropertyStartingChannel = cflite::fourCC("schn"),
    kAudioStreamPropertyLatency = cflite::fourCC("ltnc"),
    kAudioStreamPropertyVirtualFormat = cflite::fourCC("sfmt"),
    kAudioStreamPropertyAvailableVirtualFormats = cflite::fourCC("sfma"),
    kAudioStreamPropertyPhysicalFormat = cflite::fourCC("pft "),
    kAudioStreamPropertyAvailablePhysicalFormats = cflite::fourCC("pfta"),
};

// The transport type the device reports.
enum : UInt32 { kAudioDeviceTransportTypeVirtual = cflite::fourCC("virt") };

// The device reports the IIR algorithm from this set.
enum : UInt32 {
    kAudioDeviceClockAlgorithmRaw = cflite::fourCC("raww"),
    kAudioDeviceClockAlgorithmSimpleIIR = cflite::fourCC("iir "),
    kAudioDeviceClockAlgorithm12PtMovingWindowAverage = cflite::fourCC("mavg"),
};

// The input stream reports microphone and the output stream reports line.
enum : UInt32 {
    kAudioStreamTerminalTypeUnknown = 0,
    kAudioStreamTerminalTypeLine = cflite::fourCC("line"),
    kAudioStreamTerminalTypeMicrophone = cflite::fourCC("micr"),
};

// ---- Errors

enum : OSStatus {
    // Every error code here is built from printable ASCII characters, so each one is positive;
    // only success is zero.
    kAudioHardwareNoError = 0,
    kAudioHardwareNotRunningError = static_cast<OSStatus>(cflite::fourCC("stop")),
    kAudioHardwareUnspecifiedError = static_cast<OSStatus>(cflite::fourCC("what")),
    kAudioHardwareUnknownPropertyError = static_cast<OSStatus>(cflite::fourCC("who?")),
    kAudioHardwareBadPropertySizeError = static_cast<OSStatus>(cflite::fourCC("!siz")),
    kAudioHardwareIllegalOperationError = static_cast<OSStatus>(cflite::fourCC("nope")),
    // Returned for a foreign driver reference, an unknown object ID, or a device other than
    // kDeviceID.
    kAudioHardwareBadObjectError = static_cast<OSStatus>(cflite::fourCC("!obj")),
    kAudioHardwareBadDeviceError = static_cast<OSStatus>(cflite::fourCC("!dev")),
    kAudioHardwareBadStreamError = static_cast<OSStatus>(cflite::fourCC("!str")),
    // Returned for device creation and destruction, which the fixed device set does not offer.
    kAudioHardwareUnsupportedOperationError = static_cast<OSStatus>(cflite::fourCC("unop")),
    // Returned when a set stream format differs from the offered one in a compared field.
    kAudioDeviceUnsupportedFormatError = static_cast<OSStatus>(cflite::fourCC("!dat")),
    kAudioDevicePermissionsError = static_cast<OSStatus>(cflite::fourCC("!hog")),
};

// ---- Formats and channel layouts

struct AudioValueRange {
    // gRates holds these ranges, and each offered format carries one of them.
    Float64 mMinimum;
    Float64 mMaximum;
};

// 40 bytes: one Float64 followed by eight UInt32 fields. matchesStreamFormat compares all of them
// except mSampleRate and mReserved.
struct AudioStreamBasicDescription {
    Float64 mSampleRate;
    AudioFormatID mFormatID;
    AudioFormatFlags mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;
};

// 56 bytes, a format plus its rate range; four of them fill PropertyInfo's capacity.
struct AudioStreamRangedDescription {
    AudioStreamBasicDescription mFormat;
    AudioValueRange mSampleRateRange;
};

enum : AudioFormatID { kAudioFormatLinearPCM = cflite::fourCC("lpcm") };

// Single bits that are ORed together.
enum : AudioFormatFlags {
    kAudioFormatFlagIsFloat = 1u << 0,
    kAudioFormatFlagIsBigEndian = 1u << 1,
    kAudioFormatFlagIsSignedInteger = 1u << 2,
    kAudioFormatFlagIsPacked = 1u << 3,
    kAudioFormatFlagIsAlignedHigh = 1u << 4,
    kAudioFormatFlagIsNonInterleaved = 1u << 5,
    kAudioFormatFlagIsNonMixable = 1u << 6,
    // Float plus packed: 1 | 8 = 9.
    kAudioFormatFlagsNativeFloatPacked = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked,
};

// 20 bytes: label, flags and three Float32 coordinates.
struct AudioChannelDescription {
    AudioChannelLabel mChannelLabel;
    AudioChannelFlags mChannelFlags;
    Float32 mCoordinates[3];
};

// Variable length: mNumberChannelDescriptions entries follow the header.
struct AudioChannelLayout {
    AudioChannelLayoutTag mChannelLayoutTag;
    AudioChannelBitmap mChannelBitmap;
    UInt32 mNumberChannelDescriptions;
    // Declared with one entry, so a layout with n descriptions takes 12 + 20n bytes; stereo needs
    // 52, which StereoChannelLayout provides.
    AudioChannelDescription mChannelDescriptions[1];
};

// Tag 0 means the channel descriptions define the layout.
enum : AudioChannelLayoutTag { kAudioChannelLayoutTag_UseChannelDescriptions = (0u << 16) | 0 };
// The labels that kStereoLayout gives to channels one and two.
enum : AudioChannelLabel { kAudioChannelLabel_Left = 1, kAudioChannelLabel_Right = 2 };

// ---- Time

struct SMPTETime {
    // The field order fixes a 24-byte record that is embedded in every AudioTimeStamp.
    SInt16 mSubframes;
    SInt16 mSubframeDivisor;
    UInt32 mCounter;
    UInt32 mType;
    UInt32 mFlags;
    SInt16 mHours;
    SInt16 mMinutes;
    SInt16 mSeconds;
    SInt16 mFrames;
};

// 64 bytes; mFlags tells which time fields hold valid values, using the bits below.
struct AudioTimeStamp {
    Float64 mSampleTime;
    UInt64 mHostTime;
    Float64 mRateScalar;
    UInt64 mWordClockTime;
    SMPTETime mSMPTETime;
    UInt32 mFlags;
    UInt32 mReserved;
};

enum : UInt32 {
    // For example, sample time and host time both valid gives 1 | 2 = 3.
    kAudioTimeStampSampleTimeValid = 1u << 0,
    kAudioTimeStampHostTimeValid = 1u << 1,
    kAudioTimeStampRateScalarValid = 1u << 2,
};

// ---- The plug-in interfaces

struct AudioServerPlugInHostInterface;
// Forward declarations let each table name the other's reference type before either is defined.
struct AudioServerPlugInDriverInterface;
typedef const AudioServerPlugInHostInterface* AudioServerPlugInHostRef;
// The driver reference points to a pointer to the table, so the table is reached by dereferencing
// twice.
typedef AudioServerPlugInDriverInterface** AudioServerPlugInDriverRef;

// The driver lists no custom properties, so this record only sets the element size of an empty
// list.
struct AudioServerPlugInCustomPropertyInfo {
    AudioObjectPropertySelector mSelector;
    UInt32 mPropertyDataType;
    UInt32 mQualifierDataType;
};

// Identifies a client to the add-client and remove-client slots, which the driver accepts without
// storing anything.
struct AudioServerPlugInClientInfo {
    UInt32 mClientID;
    pid_t mProcessID;
    Boolean mIsNativeEndian;
    CFStringRef mBundleID;
};

// Passed to the begin, do and end I/O slots, giving the cycle's counter, nominal buffer size and
// its time stamps.
struct AudioServerPlugInIOCycleInfo {
    UInt64 mIOCycleCounter;
    UInt32 mNominalIOBufferFrameSize;
    AudioTimeStamp mCurrentTime;
    AudioTimeStamp mInputTime;
    AudioTimeStamp mOutputTime;
    AudioTimeStamp mMainHostTime;
    AudioTimeStamp mDeviceHostTime;
};

// Operation IDs that the host passes to the will-do, begin, do and end I/O slots.
enum : UInt32 {
    kAudioServerPlugInIOOperationThread = cflite::fourCC("thrd"),
    kAudioServerPlugInIOOperationCycle = cflite::fourCC("cycl"),
    kAudioServerPlugInIOOperationReadInput = cflite::fourCC("read"),
    kAudioServerPlugInIOOperationConvertInput = cflite::fourCC("cinp"),
    kAudioServerPlugInIOOperationProcessInput = cflite::fourCC("pinp"),
    kAudioServerPlugInIOOperationProcessOutput = cflite::fourCC("pout"),
    kAudioServerPlugInIOOperationMixOutput = cflite::fourCC("mixo"),
    kAudioServerPlugInIOOperationProcessMix = cflite::fourCC("pmix"),
    kAudioServerPlugInIOOperationConvertMix = cflite::fourCC("cmix"),
    kAudioServerPlugInIOOperationWriteMix = cflite::fourCC("rite"),
};

// The host's callbacks; Initialize hands the driver a reference to this table.
struct AudioServerPlugInHostInterface {
    // Tells the host that the listed addresses on one object have changed, so it can reread them.
    OSStatus (*PropertiesChanged)(AudioServerPlugInHostRef inHost, AudioObjectID inObjectID, UInt32 inNumberAddresses,
        const AudioObjectPropertyAddress* inAddresses);
    // Persistent storage keyed by a CF string: copy, write and delete.
    OSStatus (*CopyFromStorage)(AudioServerPlugInHostRef inHost, CFStringRef inKey, CFPropertyListRef* outData);
    OSStatus (*WriteToStorage)(AudioServerPlugInHostRef inHost, CFStringRef inKey, CFPropertyListRef inData);
    OSStatus (*DeleteFromStorage)(AudioServerPlugInHostRef inHost, CFStringRef inKey);
    // Its change action and change info have the same types as the driver's perform and abort
    // slots.
    OSStatus (*RequestDeviceConfigurationChange)(
        AudioServerPlugInHostRef inHost, AudioObjectID inDeviceObjectID, UInt64 inChangeAction, void* inChangeInfo);
};

// The driver interface in its slot order; the first four slots are the COM IUnknown ones.
struct AudioServerPlugInDriverInterface {
    // gInterface sets this slot to null.
    void* _reserved;
    HRESULT (*QueryInterface)(void* inDriver, REFIID inUUID, LPVOID* outInterface);
    ULONG (*AddRef)(void* inDriver);
    ULONG (*Release)(void* inDriver);

    // The driver receives the host's reference here.
    OSStatus (*Initialize)(AudioServerPlugInDriverRef inDriver, AudioServerPlugInHostRef inHost);
    OSStatus (*CreateDevice)(AudioServerPlugInDriverRef inDriver, CFDictionaryRef inDescription,
        const AudioServerPlugInClientInfo* inClientInfo, AudioObjectID* outDeviceObjectID);
    OSStatus (*DestroyDevice)(AudioServerPlugInDriverRef inDriver, AudioObjectID inDeviceObjectID);
    // Add and remove client share one signature, so gInterface fills both slots with deviceClient.
    OSStatus (*AddDeviceClient)(AudioServerPlugInDriverRef inDriver, AudioObjectID inDeviceObjectID,
        const AudioServerPlugInClientInfo* inClientInfo);
    OSStatus (*RemoveDeviceClient)(AudioServerPlugInDriverRef inDriver, AudioObjectID inDeviceObjectID,
        const AudioServerPlugInClientInfo* inClientInfo);
    OSStatus (*PerformDeviceConfigurationChange)(
        AudioServerPlugInDriverRef inDriver, AudioObjectID inDeviceObjectID, UInt64 inChangeAction, void* inChangeInfo);
    OSStatus (*AbortDeviceConfigurationChange)(
        AudioServerPlugInDriverRef inDriver, AudioObjectID inDeviceObjectID, UInt64 inChangeAction, void* inChangeInfo);

    // The only property slot that returns Boolean instead of OSStatus, so it cannot report why a
    // property is absent.
    Boolean (*HasProperty)(AudioServerPlugInDriverRef inDriver, AudioObjectID inObjectID, pid_t inClientProcessID,
        const AudioObjectPropertyAddress* inAddress);
    OSStatus (*IsPropertySettable)(AudioServerPlugInDriverRef inDriver, AudioObjectID inObjectID,
        pid_t inClientProcessID, const AudioObjectPropertyAddress* inAddress, Boolean* outIsSettable);
    OSStatus (*GetPropertyDataSize)(AudioServerPlugInDriverRef inDriver, AudioObjectID inObjectID,
        pid_t inClientProcessID, const AudioObjectPropertyAddress* inAddress, UInt32 inQualifierDataSize,
        const void* inQualifierData, UInt32* outDataSize);
    // inDataSize is the buffer capacity; outDataSize receives the bytes written.
    OSStatus (*GetPropertyData)(AudioServerPlugInDriverRef inDriver, AudioObjectID inObjectID, pid_t inClientProcessID,
        const AudioObjectPropertyAddress* inAddress, UInt32 inQualifierDataSize, const void* inQualifierData,
        UInt32 inDataSize, UInt32* outDataSize, void* outData);
    OSStatus (*SetPropertyData)(AudioServerPlugInDriverRef inDriver, AudioObjectID inObjectID, pid_t inClientProcessID,
        const AudioObjectPropertyAddress* inAddress, UInt32 inQualifierDataSize, const void* inQualifierData,
        UInt32 inDataSize, const void* inData);

    // Start and stop are keyed by device and client ID.
    OSStatus (*StartIO)(AudioServerPlugInDriverRef inDriver, AudioObjectID inDeviceObjectID, UInt32 inClientID);
    OSStatus (*StopIO)(AudioServerPlugInDriverRef inDriver, AudioObjectID inDeviceObjectID, UInt32 inClientID);
    // Returns a sample time, a host time and a seed through its out pointers.
    OSStatus (*GetZeroTimeStamp)(AudioServerPlugInDriverRef inDriver, AudioObjectID inDeviceObjectID, UInt32 inClientID,
        Float64* outSampleTime, UInt64* outHostTime, UInt64* outSeed);
    OSStatus (*WillDoIOOperation)(AudioServerPlugInDriverRef inDriver, AudioObjectID inDeviceObjectID,
        UInt32 inClientID, UInt32 inOperationID, Boolean* outWillDo, Boolean* outWillDoInPlace);
    // Begin and end share one signature, which lets gInterface fill both slots with ioBoundary.
    OSStatus (*BeginIOOperation)(AudioServerPlugInDriverRef inDriver, AudioObjectID inDeviceObjectID, UInt32 inClientID,
        UInt32 inOperationID, UInt32 inIOBufferFrameSize, const AudioServerPlugInIOCycleInfo* inIOCycleInfo);
    // The only I/O slot that names a stream and carries the main and secondary buffers.
    OSStatus (*DoIOOperation)(AudioServerPlugInDriverRef inDriver, AudioObjectID inDeviceObjectID,
        AudioObjectID inStreamObjectID, UInt32 inClientID, UInt32 inOperationID, UInt32 inIOBufferFrameSize,
        const AudioServerPlugInIOCycleInfo* inIOCycleInfo, void* ioMainBuffer, void* ioSecondaryBuffer);
    OSStatus (*EndIOOperation)(AudioServerPlugInDriverRef inDriver, AudioObjectID inDeviceObjectID, UInt32 inClientID,
        UInt32 inOperationID, UInt32 inIOBufferFrameSize, const AudioServerPlugInIOCycleInfo* inIOCycleInfo);
};
