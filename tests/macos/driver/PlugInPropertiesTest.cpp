/*
 * Checks the driver's property answers against tables built in the test, object by object: plug-in
 * 1, device 2, input stream 3 and output stream 4. Helpers turn expected values into raw byte
 * vectors so the reply bytes can be compared exactly, and fourCC turns selectors and scopes into
 * readable labels in failure traces. The tests cover each value with its size and settable flag,
 * string properties returned as CFStrings, refusal of wrong selectors, scopes, elements and
 * objects, null pointers, truncation of array values in short buffers, and UID-to-device
 * translation with its qualifier checks.
 */
#include "support/PlugInHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

using namespace tovaro::test;

namespace {

// The plug-in owns the device and the device owns both streams, as the owner and owned-object rows
// of the table confirm.
constexpr AudioObjectID kPlugIn = 1;
constexpr AudioObjectID kDevice = 2;
constexpr AudioObjectID kInput = 3;
constexpr AudioObjectID kOutput = 4;
constexpr AudioObjectPropertyScope kGlobal = kAudioObjectPropertyScopeGlobal;
constexpr AudioObjectPropertyScope kIn = kAudioObjectPropertyScopeInput;
constexpr AudioObjectPropertyScope kOut = kAudioObjectPropertyScopeOutput;

using Bytes = std::vector<unsigned char>;

// Copies the value's bytes in memory order, so numbers come out in host byte order, just as the
// driver writes them into the reply buffer.
template <class T> Bytes bytes(const T& value)
{
    Bytes result(sizeof value);
    std::memcpy(result.data(), &value, sizeof value);
    return result;
}

Bytes u32(UInt32 value)
{
    return bytes(value);
}

// Concatenates 4-byte values, the form of ID-list properties. For example, {3, 4} becomes 8 bytes.
Bytes u32s(std::initializer_list<UInt32> values)
{
    Bytes result;
    for (UInt32 v : values) {
        Bytes one = u32(v);
        result.insert(result.end(), one.begin(), one.end());
    }
    return result;
}

// The one format both streams offer: linear PCM with 2 channels of 32 bits, 8 bytes per frame and
// per packet, and one frame per packet, at the given rate.
AudioStreamBasicDescription format(Float64 rate)
{
    AudioStreamBasicDescription f{};
    f.mSampleRate = rate;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags = 9;
    f.mBytesPerPacket = 8;
    f.mFramesPerPacket = 1;
    f.mBytesPerFrame = 8;
    f.mChannelsPerFrame = 2;
    f.mBitsPerChannel = 32;
    return f;
}

// Four rates, each a range whose minimum equals its maximum: 16 bytes per range and 64 bytes in
// all.
Bytes rateRanges()
{
    Bytes result;
    for (Float64 rate : {16000.0, 44100.0, 48000.0, 96000.0}) {
        Bytes one = bytes(AudioValueRange{rate, rate});
        result.insert(result.end(), one.begin(), one.end());
    }
    return result;
}

// One ranged description per rate. Each is a 40-byte AudioStreamBasicDescription plus a 16-byte
// range, so each entry is 56 bytes and the whole list is 224 bytes.
Bytes offeredFormats()
{
    Bytes result;
    for (Float64 rate : {16000.0, 44100.0, 48000.0, 96000.0}) {
        Bytes one = bytes(AudioStreamRangedDescription{format(rate), {rate, rate}});
        result.insert(result.end(), one.begin(), one.end());
    }
    return result;
}

// The layout header holds the tag, a bitmap of 0 and a count of 2, in 12 bytes. Two 20-byte
// channel descriptions for left and right follow, making a single 52-byte value.
Bytes stereoLayout()
{
    Bytes result = u32s({kAudioChannelLayoutTag_UseChannelDescriptions, 0, 2});
    for (AudioChannelLabel label : {kAudioChannelLabel_Left, kAudioChannelLabel_Right}) {
        Bytes one = bytes(AudioChannelDescription{label, 0, {0, 0, 0}});
        result.insert(result.end(), one.begin(), one.end());
    }
    return result;
}

// One property row. value holds the exact bytes of the reply, and is empty for an empty list.
// settable is false unless the row says otherwise.
struct Expected {
    AudioObjectID object;
    AudioObjectPropertySelector selector;
    AudioObjectPropertyScope scope;
    Bytes value;
    bool settable = false;
};

// The fixed rows cover the plug-in and the device's global-scope properties. Streams and preferred
// stereo channels also appear per scope, because the device answers differently for input and
// output.
std::vector<Expected> numericProperties()
{
    std::vector<Expected> table = {
        {kPlugIn, kAudioObjectPropertyOwner, kGlobal, u32(0)},
        {kPlugIn, kAudioObjectPropertyClass, kGlobal, u32(kAudioPlugInClassID)},
        {kPlugIn, kAudioObjectPropertyBaseClass, kGlobal, u32(kAudioObjectClassID)},
        {kPlugIn, kAudioObjectPropertyCustomPropertyInfoList, kGlobal, {}},
        {kPlugIn, kAudioPlugInPropertyDeviceList, kGlobal, u32s({2})},
        {kPlugIn, kAudioObjectPropertyOwnedObjects, kGlobal, u32s({2})},

        {kDevice, kAudioObjectPropertyOwner, kGlobal, u32(1)},
        {kDevice, kAudioObjectPropertyClass, kGlobal, u32(kAudioDeviceClassID)},
        {kDevice, kAudioObjectPropertyBaseClass, kGlobal, u32(kAudioObjectClassID)},
        {kDevice, kAudioDevicePropertyTransportType, kGlobal, u32(kAudioDeviceTransportTypeVirtual)},
        {kDevice, kAudioDevicePropertyRelatedDevices, kGlobal, u32s({2})},
        {kDevice, kAudioDevicePropertyClockDomain, kGlobal, u32(0)},
        {kDevice, kAudioDevicePropertyDeviceIsAlive, kGlobal, u32(1)},
        {kDevice, kAudioDevicePropertyDeviceIsRunning, kGlobal, u32(0)},
        {kDevice, kAudioDevicePropertyIsHidden, kGlobal, u32(0)},
        {kDevice, kAudioDevicePropertyClockAlgorithm, kGlobal, u32(kAudioDeviceClockAlgorithmSimpleIIR)},
        {kDevice, kAudioDevicePropertyClockIsStable, kGlobal, u32(1)},
        {kDevice, kAudioDevicePropertyZeroTimeStampPeriod, kGlobal, u32(4096)},
        {kDevice, kAudioDevicePropertyNominalSampleRate, kGlobal, bytes(Float64{48000}), true},
        {kDevice, kAudioDevicePropertyAvailableNominalSampleRates, kGlobal, rateRanges()},
        {kDevice, kAudioObjectPropertyCustomPropertyInfoList, kGlobal, {}},
        {kDevice, kAudioObjectPropertyOwnedObjects, kGlobal, u32s({3, 4})},
        {kDevice, kAudioDevicePropertyStreams, kGlobal, u32s({3, 4})},
        {kDevice, kAudioObjectPropertyOwnedObjects, kIn, u32s({3})},
        {kDevice, kAudioDevicePropertyStreams, kIn, u32s({3})},
        {kDevice, kAudioObjectPropertyOwnedObjects, kOut, u32s({4})},
        {kDevice, kAudioDevicePropertyStreams, kOut, u32s({4})},
        {kDevice, kAudioDevicePropertyPreferredChannelsForStereo, kIn, u32s({1, 2})},
        {kDevice, kAudioDevicePropertyPreferredChannelsForStereo, kOut, u32s({1, 2})},
    };
    // Latency, safety offset, the empty control list and the stereo layout are the same in all
    // three scopes. The two can-be-default flags are 1 only in the input scope and 0 in the global
    // and output scopes.
    for (AudioObjectPropertyScope scope : {kGlobal, kIn, kOut}) {
        const UInt32 isInput = scope == kIn ? 1 : 0;
        table.push_back({kDevice, kAudioObjectPropertyControlList, scope, {}});
        table.push_back({kDevice, kAudioDevicePropertyLatency, scope, u32(0)});
        table.push_back({kDevice, kAudioDevicePropertySafetyOffset, scope, u32(64)});
        table.push_back({kDevice, kAudioDevicePropertyDeviceCanBeDefaultDevice, scope, u32(isInput)});
        table.push_back({kDevice, kAudioDevicePropertyDeviceCanBeDefaultSystemDevice, scope, u32(isInput)});
        table.push_back({kDevice, kAudioDevicePropertyPreferredChannelLayout, scope, stereoLayout()});
    }
    // Both streams share owner, class, starting channel and formats. They differ only in
    // direction, 1 for input and 0 for output, and in terminal type.
    for (AudioObjectID stream : {kInput, kOutput}) {
        const bool input = stream == kInput;
        table.push_back({stream, kAudioObjectPropertyOwner, kGlobal, u32(2)});
        table.push_back({stream, kAudioObjectPropertyClass, kGlobal, u32(kAudioStreamClassID)});
        table.push_back({stream, kAudioObjectPropertyBaseClass, kGlobal, u32(kAudioObjectClassID)});
        table.push_back({stream, kAudioStreamPropertyDirection, kGlobal, u32(input ? 1 : 0)});
        table.push_back({stream, kAudioStreamPropertyTerminalType, kGlobal,
            u32(input ? kAudioStreamTerminalTypeMicrophone : kAudioStreamTerminalTypeLine)});
        table.push_back({stream, kAudioStreamPropertyStartingChannel, kGlobal, u32(1)});
        table.push_back({stream, kAudioStreamPropertyLatency, kGlobal, u32(0)});
        // On each stream, IsActive and both current formats are settable. The only other settable
        // row is the device's nominal rate.
        table.push_back({stream, kAudioStreamPropertyIsActive, kGlobal, u32(1), true});
        table.push_back({stream, kAudioStreamPropertyVirtualFormat, kGlobal, bytes(format(48000)), true});
        table.push_back({stream, kAudioStreamPropertyPhysicalFormat, kGlobal, bytes(format(48000)), true});
        table.push_back({stream, kAudioStreamPropertyAvailableVirtualFormats, kGlobal, offeredFormats()});
        table.push_back({stream, kAudioStreamPropertyAvailablePhysicalFormats, kGlobal, offeredFormats()});
    }
    return table;
}

// Prints a 32-bit code as four characters, most significant byte first, so that 0x41424344 becomes
// "ABCD".
std::string fourCC(UInt32 code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) text[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

} // namespace

TEST(PlugInProperties, EveryValueSizeAndSettableFlagIsAsPublished)
{
    PlugInHarness harness;
    const auto& api = harness.api();
    for (const Expected& e : numericProperties()) {
        SCOPED_TRACE(
            "object " + std::to_string(e.object) + " '" + fourCC(e.selector) + "' in '" + fourCC(e.scope) + "'");
        const auto address = PlugInHarness::address(e.selector, e.scope);
        EXPECT_TRUE(api.HasProperty(harness.driver(), e.object, 0, &address));
        // settable is preset to the opposite of the expected flag, so a call that never writes it
        // cannot pass by accident.
        Boolean settable = !e.settable;
        EXPECT_EQ(api.IsPropertySettable(harness.driver(), e.object, 0, &address, &settable), kAudioHardwareNoError);
        EXPECT_EQ(static_cast<bool>(settable), e.settable);
        // size is preset to a value no row expects, for the same reason.
        UInt32 size = 0xFFFF;
        EXPECT_EQ(
            api.GetPropertyDataSize(harness.driver(), e.object, 0, &address, 0, nullptr, &size), kAudioHardwareNoError);
        EXPECT_EQ(size, e.value.size());
        // A roomier buffer than needed still receives exactly the value.
        auto reply = harness.get(e.object, address, static_cast<UInt32>(e.value.size() + 16));
        EXPECT_EQ(reply.status, kAudioHardwareNoError);
        EXPECT_EQ(reply.bytes, e.value);
    }
}

TEST(PlugInProperties, TextsAreStringsTheCallerReleases)
{
    PlugInHarness harness;
    struct Text {
        AudioObjectID object;
        AudioObjectPropertySelector selector;
        const char* expected;
    };
    // The resource bundle must read as an empty string, which is still a CFString, not an error or
    // a null.
    const Text texts[] = {
        {kPlugIn, kAudioObjectPropertyManufacturer, "Vendrel"},
        {kPlugIn, kAudioPlugInPropertyResourceBundle, ""},
        {kDevice, kAudioObjectPropertyName, "Vendrel Remote Mic"},
        {kDevice, kAudioObjectPropertyManufacturer, "Vendrel"},
        {kDevice, kAudioDevicePropertyDeviceUID, "com.vendrel.audio.virtual-mic.device"},
        {kDevice, kAudioDevicePropertyModelUID, "com.vendrel.audio.virtual-mic.model"},
        {kInput, kAudioObjectPropertyName, "Vendrel Remote Mic Input"},
        {kOutput, kAudioObjectPropertyName, "Vendrel Remote Mic Output"},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.expected);
        const auto address = PlugInHarness::address(t.selector);
        UInt32 size = 0;
        EXPECT_EQ(harness.api().GetPropertyDataSize(harness.driver(), t.object, 0, &address, 0, nullptr, &size),
            kAudioHardwareNoError);
        // The reported size is that of one CFStringRef, because the reply carries a string
        // reference, not its characters.
        EXPECT_EQ(size, sizeof(CFStringRef));
        EXPECT_EQ(harness.string(t.object, address), t.expected);
        // Asking twice hands out the same value again: releasing the first did not destroy it.
        EXPECT_EQ(harness.string(t.object, address), t.expected);
    }
}

TEST(PlugInProperties, UnknownAddressesAndObjectsAreRefused)
{
    PlugInHarness harness;
    const auto& api = harness.api();
    struct Case {
        AudioObjectID object;
        AudioObjectPropertyAddress address;
        OSStatus expected;
    };
    // The first rows pair selectors the driver does know with the wrong scope or object. For
    // example, preferred stereo channels exist only in the input and output scopes, and the
    // nominal rate only in the global scope.
    const Case cases[] = {
        {kDevice, {kAudioDevicePropertyPreferredChannelsForStereo, kGlobal, 0}, kAudioHardwareUnknownPropertyError},
        {kDevice, {kAudioDevicePropertyNominalSampleRate, kIn, 0}, kAudioHardwareUnknownPropertyError},
        {kDevice, {kAudioObjectPropertyClass, kOut, 0}, kAudioHardwareUnknownPropertyError},
        {kDevice, {kAudioDevicePropertyLatency, kAudioObjectPropertyScopePlayThrough, 0},
            kAudioHardwareUnknownPropertyError},
        {kDevice, {kAudioDevicePropertyIcon, kGlobal, 0}, kAudioHardwareUnknownPropertyError},
        {kDevice, {kAudioPlugInPropertyTranslateUIDToDevice, kGlobal, 0}, kAudioHardwareUnknownPropertyError},
        {kPlugIn, {kAudioObjectPropertyName, kGlobal, 0}, kAudioHardwareUnknownPropertyError},
        {kPlugIn, {kAudioPlugInPropertyDeviceList, kIn, 0}, kAudioHardwareUnknownPropertyError},
        {kInput, {kAudioStreamPropertyDirection, kIn, 0}, kAudioHardwareUnknownPropertyError},
        {kOutput, {kAudioDevicePropertyStreams, kGlobal, 0}, kAudioHardwareUnknownPropertyError},
        // Element 1 names nothing, whatever the selector.
        {kPlugIn, {kAudioObjectPropertyClass, kGlobal, 1}, kAudioHardwareUnknownPropertyError},
        {kDevice, {kAudioDevicePropertyNominalSampleRate, kGlobal, 1}, kAudioHardwareUnknownPropertyError},
        {kDevice, {kAudioDevicePropertyStreams, kIn, 1}, kAudioHardwareUnknownPropertyError},
        {kInput, {kAudioStreamPropertyIsActive, kGlobal, 1}, kAudioHardwareUnknownPropertyError},
        {0, {kAudioObjectPropertyClass, kGlobal, 0}, kAudioHardwareBadObjectError},
        {5, {kAudioObjectPropertyClass, kGlobal, 0}, kAudioHardwareBadObjectError},
        {0xFFFFFFFF, {kAudioObjectPropertyClass, kGlobal, 1}, kAudioHardwareBadObjectError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("object " + std::to_string(c.object) + " '" + fourCC(c.address.mSelector) + "' element "
            + std::to_string(c.address.mElement));
        // HasProperty can only answer false. The other three calls must each return exactly the
        // row's status.
        EXPECT_FALSE(api.HasProperty(harness.driver(), c.object, 0, &c.address));
        Boolean settable = true;
        EXPECT_EQ(api.IsPropertySettable(harness.driver(), c.object, 0, &c.address, &settable), c.expected);
        UInt32 size = 0;
        EXPECT_EQ(api.GetPropertyDataSize(harness.driver(), c.object, 0, &c.address, 0, nullptr, &size), c.expected);
        EXPECT_EQ(harness.get(c.object, c.address, 64).status, c.expected);
    }
}

TEST(PlugInProperties, MissingAddressOrOutPointersAreIllegal)
{
    PlugInHarness harness;
    const auto& api = harness.api();
    auto driver = harness.driver();
    const auto rate = PlugInHarness::address(kAudioDevicePropertyNominalSampleRate);
    Float64 value = 0;
    UInt32 size = 0;
    Boolean settable = false;
    // With a null address HasProperty answers false. Each other call with a null address or out
    // pointer is an illegal operation.
    EXPECT_FALSE(api.HasProperty(driver, kDevice, 0, nullptr));
    EXPECT_EQ(api.GetPropertyData(driver, kDevice, 0, nullptr, 0, nullptr, 8, &size, &value),
        kAudioHardwareIllegalOperationError);
    EXPECT_EQ(api.GetPropertyData(driver, kDevice, 0, &rate, 0, nullptr, 8, nullptr, &value),
        kAudioHardwareIllegalOperationError);
    EXPECT_EQ(api.GetPropertyData(driver, kDevice, 0, &rate, 0, nullptr, 8, &size, nullptr),
        kAudioHardwareIllegalOperationError);
    EXPECT_EQ(api.IsPropertySettable(driver, kDevice, 0, &rate, nullptr), kAudioHardwareIllegalOperationError);
    EXPECT_EQ(api.IsPropertySettable(driver, kDevice, 0, nullptr, &settable), kAudioHardwareIllegalOperationError);
    EXPECT_EQ(
        api.GetPropertyDataSize(driver, kDevice, 0, &rate, 0, nullptr, nullptr), kAudioHardwareIllegalOperationError);
    // A bad object is reported before a missing address.
    EXPECT_EQ(api.GetPropertyDataSize(driver, 9, 0, nullptr, 0, nullptr, &size), kAudioHardwareBadObjectError);
}

TEST(PlugInProperties, ShortBuffersReceiveWholeElementsOnly)
{
    PlugInHarness harness;
    // Available rates into 40 bytes: the first two ranges, 32 bytes.
    auto rates = harness.get(kDevice, PlugInHarness::address(kAudioDevicePropertyAvailableNominalSampleRates), 40);
    ASSERT_EQ(rates.status, kAudioHardwareNoError);
    // A 40-byte buffer holds two whole 16-byte ranges. The 8 bytes left over are not filled with
    // part of a third.
    ASSERT_EQ(rates.size, 32u);
    AudioValueRange ranges[2];
    std::memcpy(ranges, rates.bytes.data(), sizeof ranges);
    EXPECT_EQ(ranges[0].mMinimum, 16000);
    EXPECT_EQ(ranges[0].mMaximum, 16000);
    EXPECT_EQ(ranges[1].mMinimum, 44100);
    EXPECT_EQ(ranges[1].mMaximum, 44100);

    struct Case {
        AudioObjectID object;
        AudioObjectPropertySelector selector;
        UInt32 buffer;
        OSStatus status;
        Bytes value;
    };
    // Array values are cut to whole elements. Streams in 7 bytes give one 4-byte ID, and in 3
    // bytes give none, still with success. Rates in 15 bytes give nothing, since one range needs
    // 16. Formats in 111 bytes give one 56-byte entry. The empty custom list fits in 0 bytes.
    const Case cases[] = {
        {kDevice, kAudioDevicePropertyStreams, 7, kAudioHardwareNoError, u32s({3})},
        {kDevice, kAudioDevicePropertyStreams, 3, kAudioHardwareNoError, {}},
        {kDevice, kAudioDevicePropertyAvailableNominalSampleRates, 15, kAudioHardwareNoError, {}},
        {kInput, kAudioStreamPropertyAvailableVirtualFormats, 111, kAudioHardwareNoError,
            bytes(AudioStreamRangedDescription{format(16000), {16000, 16000}})},
        {kPlugIn, kAudioObjectPropertyCustomPropertyInfoList, 0, kAudioHardwareNoError, {}},
        // Values that are not arrays do not fit at all.
        {kDevice, kAudioDevicePropertyNominalSampleRate, 4, kAudioHardwareBadPropertySizeError, {}},
        {kDevice, kAudioObjectPropertyName, 4, kAudioHardwareBadPropertySizeError, {}},
        {kDevice, kAudioDevicePropertyPreferredChannelLayout, 51, kAudioHardwareBadPropertySizeError, {}},
        {kOutput, kAudioStreamPropertyVirtualFormat, 39, kAudioHardwareBadPropertySizeError, {}},
        {kDevice, kAudioDevicePropertyZeroTimeStampPeriod, 3, kAudioHardwareBadPropertySizeError, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + fourCC(c.selector) + "' into " + std::to_string(c.buffer) + " bytes");
        auto reply = harness.get(c.object, PlugInHarness::address(c.selector), c.buffer);
        EXPECT_EQ(reply.status, c.status);
        // Reply bytes are compared only on success, since the contents of a refused reply are not
        // checked.
        if (c.status == kAudioHardwareNoError) {
            EXPECT_EQ(reply.bytes, c.value);
        }
    }
}

TEST(PlugInProperties, TranslatesOnlyTheDeviceUID)
{
    PlugInHarness harness;
    const auto address = PlugInHarness::address(kAudioPlugInPropertyTranslateUIDToDevice);
    // Passes the qualifier as a pointer-sized block and asks for a 4-byte object ID. If the reply
    // is not 4 bytes, id keeps 0xFFFF, which fails every comparison.
    auto translate = [&](CFTypeRef qualifier) {
        auto reply = harness.get(kPlugIn, address, 4, &qualifier, sizeof qualifier);
        EXPECT_EQ(reply.status, kAudioHardwareNoError);
        UInt32 id = 0xFFFF;
        if (reply.bytes.size() == 4) std::memcpy(&id, reply.bytes.data(), 4);
        return id;
    };
    CFStringRef uid = CFStringCreateWithCString(nullptr, "com.vendrel.audio.virtual-mic.device", kCFStringEncodingUTF8);
    CFStringRef model
        = CFStringCreateWithCString(nullptr, "com.vendrel.audio.virtual-mic.model", kCFStringEncodingUTF8);
    CFUUIDRef notAString = CFUUIDCreateFromUUIDBytes(nullptr, CFUUIDGetUUIDBytes(kAudioServerPlugInTypeUUID));

    // Only the device UID maps to device 2. The model UID, an empty string, a non-string object
    // and a null qualifier all succeed with 0, the unknown-object ID.
    EXPECT_EQ(translate(uid), 2u);
    EXPECT_EQ(translate(model), 0u);
    EXPECT_EQ(translate(CFSTR("")), 0u);
    EXPECT_EQ(translate(notAString), 0u);
    EXPECT_EQ(translate(nullptr), 0u);
    // The driver neither kept nor released the qualifier.
    EXPECT_EQ(CFGetRetainCount(uid), 1);

    UInt32 size = 0;
    EXPECT_EQ(harness.api().GetPropertyDataSize(harness.driver(), kPlugIn, 0, &address, 0, nullptr, &size),
        kAudioHardwareNoError);
    EXPECT_EQ(size, 4u);
    // A qualifier size other than a pointer's is a bad size, even with a valid string. A null
    // qualifier of pointer size is an illegal operation instead, so the size is checked before the
    // pointer. A 2-byte output buffer cannot hold the ID.
    EXPECT_EQ(harness.get(kPlugIn, address, 4, &uid, 4).status, kAudioHardwareBadPropertySizeError);
    EXPECT_EQ(harness.get(kPlugIn, address, 4, nullptr, 0).status, kAudioHardwareBadPropertySizeError);
    EXPECT_EQ(harness.get(kPlugIn, address, 4, nullptr, sizeof uid).status, kAudioHardwareIllegalOperationError);
    EXPECT_EQ(harness.get(kPlugIn, address, 2, &uid, sizeof uid).status, kAudioHardwareBadPropertySizeError);

    CFRelease(uid);
    CFRelease(model);
    CFRelease(notAString);
}
