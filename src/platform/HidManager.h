#pragma once

#include "platform/IOReturn.h"
#include "platform/PropertyValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

enum class HidReportType { input, output, feature };

// One HID device (one interface of a physical device) as the HID manager hands it out. The
// handle stays valid after the device is removed; operations on a removed device fail.
// Main queue only, like the manager that produced it.
class HidDevice {
public:
    // IOKit's input-report callback without the context: the result, the report type, the
    // report id, the report (it points into the buffer given at registration) and its length.
    // A length larger than the buffer means the report did not fit; only the buffer's bytes
    // are valid then.
    using InputReportCallback = std::function<void(
        IOReturn result, HidReportType type, uint32_t reportID, const uint8_t* report, size_t length)>;

    virtual ~HidDevice() = default;

    // A property of the device with its platform type ("Product", "VersionNumber", ...).
    virtual std::optional<PropertyValue> property(const std::string& key) const = 0;
    virtual IOReturn open(uint32_t options) = 0;
    virtual IOReturn close(uint32_t options) = 0;
    // Reports are written into `buffer` (owned by the caller, `length` bytes; it must stay valid
    // until the callback is unregistered). An empty callback unregisters.
    virtual void registerInputReportCallback(uint8_t* buffer, size_t length, InputReportCallback callback) = 0;
};

// One HID manager: it watches the devices that match its matching dictionary and reports their
// arrival and removal. Callbacks arrive on the main queue, and only while the manager is
// scheduled there and open. Main queue only.
class HidManager {
public:
    // IOKit's matching and removal callbacks without the context and sender.
    using DeviceCallback = std::function<void(IOReturn result, const std::shared_ptr<HidDevice>& device)>;

    virtual ~HidManager() = default;

    // Devices whose properties equal every entry of `matching` ("VendorID", "ProductID", ...).
    virtual void setDeviceMatching(const PropertyDictionary& matching) = 0;
    // An empty callback unregisters.
    virtual void registerDeviceMatchingCallback(DeviceCallback callback) = 0;
    virtual void registerDeviceRemovalCallback(DeviceCallback callback) = 0;
    virtual void scheduleWithMainQueue() = 0;
    virtual void unscheduleFromMainQueue() = 0;
    virtual IOReturn open(uint32_t options) = 0;
    virtual IOReturn close(uint32_t options) = 0;
    // The devices currently matched (empty when there are none).
    virtual std::vector<std::shared_ptr<HidDevice>> copyDevices() = 0;
};

// The machine's HID system: creates managers.
class HidSystem {
public:
    virtual ~HidSystem() = default;
    virtual std::unique_ptr<HidManager> createManager() = 0;
};

} // namespace tovaro
