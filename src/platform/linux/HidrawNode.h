#pragma once

#include "platform/HidSystem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

// One hidraw node as udev describes it: the node, its HID device's udev properties and report
// descriptor, and the evdev nodes the kernel made for the same HID device.
struct HidrawNode {
    std::string syspath; // identity: the hidraw device's sysfs path
    std::string devnode; // /dev/hidrawN
    std::map<std::string, std::string> hidProperties; // HID_ID, HID_NAME, HID_UNIQ, HID_PHYS
    std::vector<uint8_t> reportDescriptor; // from sysfs; empty when unreadable
    std::vector<std::string> eventNodes; // /dev/input/eventN of the same HID device
    std::optional<int64_t> inputVersion; // the input device's id/version (the remote's firmware version)
    bool operator==(const HidrawNode&) const = default;
};

// HID_ID: "BBBB:VVVVVVVV:PPPPPPPP" in hexadecimal (bus, vendor, product).
struct HidId {
    uint32_t bus = 0;
    uint32_t vendor = 0;
    uint32_t product = 0;
    bool operator==(const HidId&) const = default;
};
std::optional<HidId> parseHidId(const std::string& text);

inline constexpr uint32_t kHidBusUSB = 0x03;
inline constexpr uint32_t kHidBusBluetooth = 0x05;

// What udev tells of the node, as the HID port describes a device: the path is the syspath; the
// HID_UNIQ value is the Bluetooth address on Bluetooth (where the kernel puts the address there)
// and the serial number elsewhere; the usage comes from the report descriptor. What udev does
// not tell is left out.
HidDeviceInfo hidrawDeviceInfo(const HidrawNode& node);

// The port's error for a failed open(2) or read(2), worded by strerror.
HidError hidErrorForErrno(int error);

// The hidraw nodes of the machine and their arrival and removal. Main queue only; the
// callbacks of watch() arrive on the main queue.
class HidrawNodeSource {
public:
    virtual ~HidrawNodeSource() = default;
    virtual std::vector<HidrawNode> enumerate() = 0;
    // Starts reporting arrivals and removals (by syspath); a second call replaces the callbacks.
    virtual void watch(std::function<void(const HidrawNode&)> added, std::function<void(const std::string&)> removed)
        = 0;
    virtual void unwatch() = 0;
};

} // namespace tovaro
