#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

// The port to the machine's HID devices, in the shape of hidapi (enumerate, open by path, read
// reports, an error text), turned event-driven: arrivals, removals and input reports reach the
// main queue instead of being polled for.

enum class HidBusType { unknown, usb, bluetooth };

// One HID device (one interface of a physical device) as enumeration and arrival describe it.
// Texts the device does not give are absent.
struct HidDeviceInfo {
    // Names the device while it is present; open() takes it.
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::optional<std::string> serialNumber;
    // The device's release (version) number; a remote gives its firmware release here. Kept as
    // wide as the platform tells it.
    int64_t releaseNumber = 0;
    std::optional<std::string> manufacturer;
    std::optional<std::string> product;
    // The usage of the report descriptor's first top-level collection.
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    HidBusType busType = HidBusType::unknown;

    // What a wireless remote tells beyond the HID identity, where the platform knows it.
    std::optional<std::string> bluetoothAddress;
    // The identifier the system's Bluetooth log names the physical device by.
    std::optional<std::string> physicalDeviceID;
    std::optional<std::string> firmwareRevision;
    // The battery level the device reports, as reported (not checked against 0–100).
    std::optional<int64_t> batteryLevel;

    bool operator==(const HidDeviceInfo&) const = default;
};

// Why watching or opening failed, with the platform's own words for it.
struct HidError {
    enum class Kind {
        accessDenied, // the user may not open the device (no permission)
        noDevice, // the device is gone, or the path names another device now
        busy, // someone else holds the device exclusively
        failed, // anything else
    };
    Kind kind = Kind::failed;
    std::string message;

    bool operator==(const HidError&) const = default;
};

// One input report as read from the device.
struct HidInputReport {
    // 0 when the device does not number its reports.
    uint32_t reportId = 0;
    // The report as read (a numbered report usually starts with its id), cut to the length the
    // reader asked for when it opened the device.
    std::vector<uint8_t> bytes;
    // The report's full length: more than bytes.size() when it did not fit.
    size_t length = 0;

    bool fits() const { return length <= bytes.size(); }
};

// An open device. Reports reach the callback given to open() while the handle exists and the
// device is present; destroying the handle closes the device. A device that goes away while
// open simply delivers nothing more. Main queue only.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    virtual const std::string& path() const = 0;
};

// A running watch for arrivals and removals; destroying it ends the watch.
class HidWatch {
public:
    virtual ~HidWatch() = default;
};

// The machine's HID devices. Main queue only; every callback arrives later on the main queue,
// never inside the call that set it up.
class HidSystem {
public:
    using DeviceCallback = std::function<void(const HidDeviceInfo& device)>;
    using ReportCallback = std::function<void(const HidInputReport& report)>;

    struct WatchResult {
        std::unique_ptr<HidWatch> watch; // null when watching could not start
        std::optional<HidError> error;
    };
    struct OpenResult {
        std::unique_ptr<HidDevice> device; // null when the device could not be opened
        std::optional<HidError> error;
    };

    virtual ~HidSystem() = default;

    // The present devices with this vendor and product id (0 matches any), in the order they
    // were found.
    virtual std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) = 0;
    // Tells of the matching devices: first of those already present, then of every arrival;
    // a removal only of a device whose arrival it told. The path tells which device left.
    virtual WatchResult watch(uint16_t vendorId, uint16_t productId, DeviceCallback onArrival, DeviceCallback onRemoval)
        = 0;
    // Opens a present device. Reports longer than `maxReportLength` arrive cut to it, with
    // their full length.
    virtual OpenResult open(const std::string& path, size_t maxReportLength, ReportCallback onReport) = 0;
};

} // namespace tovaro
