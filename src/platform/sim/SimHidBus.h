#pragma once

#include "core/MainQueue.h"
#include "platform/HidManager.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tovaro {

// A simulated HID device on the SimHidBus. Tests and the simulator change its properties and
// decide what opening it returns; its handle keeps working (and failing) after removal.
class SimHidDevice final : public HidDevice {
public:
    explicit SimHidDevice(PropertyDictionary properties)
        : properties_(std::move(properties))
    {
    }

    std::optional<PropertyValue> property(const std::string& key) const override;
    IOReturn open(uint32_t options) override;
    IOReturn close(uint32_t options) override;
    void registerInputReportCallback(uint8_t* buffer, size_t length, InputReportCallback callback) override;

    const PropertyDictionary& properties() const { return properties_; }
    void setProperty(const std::string& key, PropertyValue value) { properties_[key] = std::move(value); }
    void removeProperty(const std::string& key) { properties_.erase(key); }
    // What open() returns from now on (kIOReturnSuccess opens the device).
    void setOpenResult(IOReturn result) { openResult_ = result; }

    bool isAttached() const { return attached_; }
    bool isOpen() const { return open_; }
    bool hasInputReportCallback() const { return static_cast<bool>(callback_); }
    size_t reportBufferLength() const { return bufferLength_; }
    int openCalls() const { return openCalls_; }
    int closeCalls() const { return closeCalls_; }

private:
    friend class SimHidBus;

    PropertyDictionary properties_;
    IOReturn openResult_ = kIOReturnSuccess;
    bool attached_ = true;
    bool open_ = false;
    uint8_t* buffer_ = nullptr;
    size_t bufferLength_ = 0;
    InputReportCallback callback_;
    int openCalls_ = 0;
    int closeCalls_ = 0;
};

// The simulated machine's HID system. Devices are attached and removed by the owner; every
// manager created here sees them through its matching dictionary. Callbacks are delivered the
// way the platform does it: later, as tasks of the main queue, and only to managers that are
// open and scheduled at that moment. Main queue only.
class SimHidBus final : public HidSystem {
public:
    explicit SimHidBus(MainQueue& main);
    ~SimHidBus() override;

    std::unique_ptr<HidManager> createManager() override;

    // Plugs a device in; matching managers hear of it.
    std::shared_ptr<SimHidDevice> attach(PropertyDictionary properties);
    // Unplugs it; managers that matched it hear of the removal. Nothing happens for a device
    // that is not attached.
    void remove(const std::shared_ptr<SimHidDevice>& device);
    // Sends an input report exactly as the platform hands it over (for a device with report
    // ids the first byte is usually the id). The report is copied into the receiver's buffer as
    // far as it fits and the callback gets the full length, so over-long reports can be sent.
    // Only an open device with a registered callback receives it.
    void sendInputReport(const std::shared_ptr<SimHidDevice>& device, uint32_t reportID, std::vector<uint8_t> report,
        IOReturn result = kIOReturnSuccess);
    // What the next manager open() returns.
    void setManagerOpenResult(IOReturn result) { managerOpenResult_ = result; }

    // Attached devices in the order they were plugged in.
    const std::vector<std::shared_ptr<SimHidDevice>>& devices() const { return devices_; }
    // Managers created here that still exist and are open.
    size_t openManagerCount() const;

    struct ManagerState;

private:
    friend class SimHidManager;

    void deliverToManagers(const std::shared_ptr<SimHidDevice>& device, bool arrival);
    void postDelivery(
        const std::shared_ptr<ManagerState>& target, const std::shared_ptr<SimHidDevice>& device, bool arrival);

    MainQueue& main_;
    std::vector<std::shared_ptr<SimHidDevice>> devices_;
    std::vector<std::weak_ptr<ManagerState>> managers_;
    IOReturn managerOpenResult_ = kIOReturnSuccess;
};

} // namespace tovaro
