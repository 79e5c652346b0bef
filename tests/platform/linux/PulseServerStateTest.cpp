/*
 * Checks pulseDeviceIsVirtual against a table of bus, api and hardware-flag rows, printing the
 * failing row.
 */
#include "platform/linux/PulseServerState.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tovaro;

TEST(PulseServerStateTest, ADeviceIsVirtualUnlessSomethingSaysItIsBackedByHardware)
{
    struct Case {
        const char* bus;
        const char* api;
        bool hardware;
        bool expected;
    };
    // In this table, only rows with no bus, no hardware flag and an api that is empty or jack are
    // virtual. A bus, an alsa or bluez5 api, or the flag alone makes a device hardware.
    const std::vector<Case> cases{
        {"", "", false, true}, // a null sink, a remap, a filter
        {"usb", "alsa", true, false},
        {"usb", "alsa", false, false}, // PipeWire may leave the flag out
        {"bluetooth", "bluez5", true, false},
        {"", "bluez5", false, false},
        {"pci", "alsa", true, false},
        {"platform", "", false, false},
        {"firewire", "", true, false},
        {"", "alsa", false, false},
        {"", "", true, false},
        {"", "jack", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pulseDeviceIsVirtual(c.bus, c.api, c.hardware), c.expected)
            << c.bus << "/" << c.api << "/" << c.hardware;
    }
}
