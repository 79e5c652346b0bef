#pragma once

#include "platform/linux/HidrawNode.h"
#include "platform/linux/LinuxHidIo.h"

#include <string>
#include <vector>

namespace tovaro::test {

// The report descriptor of a remote like this one: numbered reports in one consumer-control
// collection, report 1 a key index byte, report 2 a 16-bit consumer usage.
inline const std::vector<uint8_t> remoteReportDescriptor
    = {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x00,
        0x85, 0x02, 0x19, 0x00, 0x2A, 0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0};

// The remote's hidraw node as udev describes a paired remote connected over Bluetooth LE.
inline HidrawNode remoteNode(int number = 3, const std::string& name = "Chromecast Remote")
{
    HidrawNode node;
    node.syspath = "/sys/devices/virtual/misc/uhid/0005:18D1:9450.000" + std::to_string(number) + "/hidraw/hidraw"
        + std::to_string(number);
    node.devnode = "/dev/hidraw" + std::to_string(number);
    node.hidProperties = {{"HID_ID", "0005:000018D1:00009450"}, {"HID_NAME", name},
        {"HID_UNIQ", "f4:f5:d8:00:00:0" + std::to_string(number)}, {"HID_PHYS", "00:1a:7d:da:71:13"}};
    node.reportDescriptor = remoteReportDescriptor;
    node.eventNodes
        = {"/dev/input/event" + std::to_string(10 + number), "/dev/input/event" + std::to_string(20 + number)};
    node.inputVersion = 0x0110;
    return node;
}

inline const LinuxHidIo::RawInfo remoteRawInfo{0x05, 0x18D1, 0x9450};

} // namespace tovaro::test
