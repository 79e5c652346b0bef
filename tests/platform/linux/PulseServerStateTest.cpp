#include "platform/linux/PulseServerState.h"

#include "platform/CoreAudioTypes.h"

#include <gtest/gtest.h>

using namespace tovaro;
using namespace tovaro::coreaudio;

TEST(PulseServerStateTest, TransportTypesFromTheDevicesProperties)
{
    struct Case {
        const char* bus;
        const char* api;
        const char* formFactor;
        bool hardware;
        uint32_t expected;
    };
    const std::vector<Case> cases{
        {"", "", "", false, kAudioDeviceTransportTypeVirtual}, // a null sink, a remap, a filter
        {"usb", "alsa", "", true, kAudioDeviceTransportTypeUSB},
        {"usb", "alsa", "", false, kAudioDeviceTransportTypeUSB}, // PipeWire may leave the flag out
        {"bluetooth", "bluez5", "headset", true, kAudioDeviceTransportTypeBluetooth},
        {"", "bluez5", "", false, kAudioDeviceTransportTypeBluetooth},
        {"pci", "alsa", "internal", true, kAudioDeviceTransportTypeBuiltIn},
        {"pci", "alsa", "", true, kAudioDeviceTransportTypePCI},
        {"platform", "alsa", "", true, kAudioDeviceTransportTypeBuiltIn},
        {"firewire", "", "", true, kAudioDeviceTransportTypeFireWire},
        {"thunderbolt", "", "", true, kAudioDeviceTransportTypeThunderbolt},
        {"", "alsa", "", false, kAudioDeviceTransportTypeUnknown},
        {"", "", "", true, kAudioDeviceTransportTypeUnknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pulseTransportType(c.bus, c.api, c.formFactor, c.hardware), c.expected)
            << c.bus << "/" << c.api << "/" << c.formFactor << "/" << c.hardware;
    }
}
