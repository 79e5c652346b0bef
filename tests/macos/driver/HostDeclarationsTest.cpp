/*
 * Pins the driver's own declarations of platform audio and CoreFoundation items to fixed numbers.
 * These cover four-character codes and error values, structure sizes and offsets, the order of the
 * function slots in the driver and host interfaces, and the plug-in type UUID bytes. They also
 * cover how the light CoreFoundation strings and UUIDs count references and compare.
 */
#include "macos/driver/PlatformAudio.h"

#include <gtest/gtest.h>

#include <cstddef>

// The declarations stand in for the platform's: their layouts and codes are an ABI that a real
// host relies on, so they are pinned here against the platform's published numbers.

TEST(HostDeclarations, FourCharacterCodesHaveThePlatformValues)
{
    // Each row holds a declared constant and the 32-bit value of its four-character code, with the
    // first character in the highest byte.
    struct Case {
        UInt32 value;
        UInt32 expected;
    };
    const Case cases[] = {
        {kAudioObjectPropertyScopeGlobal, 0x676C6F62}, // 'glob'
        {kAudioObjectPropertyScopeInput, 0x696E7074}, // 'inpt'
        {kAudioObjectPropertyScopeOutput, 0x6F757470}, // 'outp'
        {kAudioDevicePropertyDeviceUID, 0x75696420}, // 'uid '
        {kAudioStreamPropertyPhysicalFormat, 0x70667420}, // 'pft '
        {kAudioPlugInPropertyDeviceList, 0x64657623}, // 'dev#'
        {kAudioDevicePropertyClockAlgorithm, 0x636C6F6B}, // 'clok'
        {kAudioDeviceClockAlgorithmSimpleIIR, 0x69697220}, // 'iir '
        {kAudioFormatLinearPCM, 0x6C70636D}, // 'lpcm'
        {kAudioServerPlugInIOOperationWriteMix, 0x72697465}, // 'rite'
        {kAudioServerPlugInIOOperationReadInput, 0x72656164}, // 'read'
        {static_cast<UInt32>(kAudioHardwareUnknownPropertyError), 0x77686F3F}, // 'who?'
        {static_cast<UInt32>(kAudioHardwareBadObjectError), 0x216F626A}, // '!obj'
        {static_cast<UInt32>(kAudioDeviceUnsupportedFormatError), 0x21646174}, // '!dat'
        {static_cast<UInt32>(kAudioHardwareIllegalOperationError), 0x6E6F7065}, // 'nope'
    };
    // std::hex prints the expected value in hex when a row fails.
    for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << std::hex << c.expected;
    EXPECT_EQ(static_cast<UInt32>(E_NOINTERFACE), 0x80000004u);
    EXPECT_EQ(static_cast<UInt32>(E_POINTER), 0x80000005u);
    // The float flag is 1 and the packed flag is 8, so together they give 9.
    EXPECT_EQ(kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked, 9u);
}

TEST(HostDeclarations, StructuresHaveThePlatformLayout)
{
    // Sizes are checked as well as offsets, so any change in padding or field width shows up.
    EXPECT_EQ(sizeof(AudioObjectPropertyAddress), 12u);
    EXPECT_EQ(sizeof(AudioValueRange), 16u);
    EXPECT_EQ(sizeof(AudioStreamBasicDescription), 40u);
    EXPECT_EQ(sizeof(AudioStreamRangedDescription), 56u);
    EXPECT_EQ(sizeof(AudioChannelDescription), 20u);
    EXPECT_EQ(offsetof(AudioChannelLayout, mChannelDescriptions), 12u);
    EXPECT_EQ(sizeof(AudioServerPlugInCustomPropertyInfo), 12u);
    EXPECT_EQ(sizeof(SMPTETime), 24u);
    EXPECT_EQ(sizeof(AudioTimeStamp), 64u);
}

TEST(HostDeclarations, DriverInterfaceSlotsAreInThePlatformOrder)
{
    // Slots are pointer-sized. Slot 0 is the reserved pointer before QueryInterface, as in a COM
    // interface, and the driver interface has 23 slots in all.
    constexpr size_t slot = sizeof(void*);
    EXPECT_EQ(offsetof(AudioServerPlugInDriverInterface, QueryInterface), 1 * slot);
    EXPECT_EQ(offsetof(AudioServerPlugInDriverInterface, Initialize), 4 * slot);
    EXPECT_EQ(offsetof(AudioServerPlugInDriverInterface, PerformDeviceConfigurationChange), 9 * slot);
    EXPECT_EQ(offsetof(AudioServerPlugInDriverInterface, HasProperty), 11 * slot);
    EXPECT_EQ(offsetof(AudioServerPlugInDriverInterface, SetPropertyData), 15 * slot);
    EXPECT_EQ(offsetof(AudioServerPlugInDriverInterface, StartIO), 16 * slot);
    EXPECT_EQ(offsetof(AudioServerPlugInDriverInterface, EndIOOperation), 22 * slot);
    EXPECT_EQ(sizeof(AudioServerPlugInDriverInterface), 23 * slot);
    // On the host interface, RequestDeviceConfigurationChange is the fifth slot.
    EXPECT_EQ(offsetof(AudioServerPlugInHostInterface, RequestDeviceConfigurationChange), 4 * slot);
}

TEST(HostDeclarations, PlugInTypeUUIDHasThePublishedBytes)
{
    // The 16 bytes are compared as raw memory, so the byte order inside CFUUIDBytes matters.
    const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(kAudioServerPlugInTypeUUID);
    const UInt8 expected[16]
        = {0x44, 0x3A, 0xBA, 0xB8, 0xE7, 0xB3, 0x49, 0x1A, 0xB9, 0x85, 0xBE, 0xB9, 0x18, 0x70, 0x30, 0xDB};
    EXPECT_EQ(std::memcmp(&bytes, expected, 16), 0);
}

TEST(CoreFoundationLite, StringsCompareByContentAndCountReferences)
{
    // A created string starts with one reference, and equality goes by content, not identity.
    CFStringRef made = CFStringCreateWithCString(kCFAllocatorDefault, "Vendrel", kCFStringEncodingUTF8);
    EXPECT_TRUE(CFEqual(made, CFSTR("Vendrel")));
    EXPECT_FALSE(CFEqual(made, CFSTR("Vendrel ")));
    // Comparing with a UUID or with null gives false rather than an error.
    EXPECT_FALSE(CFEqual(made, kAudioServerPlugInTypeUUID));
    EXPECT_FALSE(CFEqual(made, nullptr));
    EXPECT_EQ(CFGetTypeID(made), CFStringGetTypeID());
    EXPECT_EQ(CFGetRetainCount(made), 1);
    CFRetain(made);
    EXPECT_EQ(CFGetRetainCount(made), 2);
    CFRelease(made);
    CFRelease(made); // the last release frees it (checked by the leak sanitizer)

    char text[8];
    // The buffer holds 8 bytes: seven characters plus the terminator fit, eight characters do not,
    // and the call then reports failure.
    EXPECT_TRUE(CFStringGetCString(CFSTR("1234567"), text, sizeof text, kCFStringEncodingUTF8));
    EXPECT_STREQ(text, "1234567");
    EXPECT_FALSE(CFStringGetCString(CFSTR("12345678"), text, sizeof text, kCFStringEncodingUTF8));
}

TEST(CoreFoundationLite, ConstantsAreImmortalAndUnique)
{
    // Strings from CFSTR are constants: extra releases leave them alive, and their count reads
    // LONG_MAX.
    CFStringRef constant = CFSTR("x");
    CFRetain(constant);
    CFRelease(constant);
    CFRelease(constant);
    EXPECT_EQ(CFGetRetainCount(constant), LONG_MAX);
    EXPECT_EQ(kAudioServerPlugInTypeUUID, kAudioServerPlugInTypeUUID);
    // A UUID rebuilt from the same bytes is a separate object that still compares equal by
    // content.
    CFUUIDRef copy = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, CFUUIDGetUUIDBytes(kAudioServerPlugInTypeUUID));
    EXPECT_TRUE(CFEqual(copy, kAudioServerPlugInTypeUUID));
    EXPECT_FALSE(CFEqual(copy, kAudioServerPlugInDriverInterfaceUUID));
    CFRelease(copy);
}
