#pragma once

#include "core/MainQueue.h"
#include "platform/HidSystem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tovaro {

// A simulated HID device on the SimHidBus. Tests and the simulator change what it tells of
// itself and decide whether opening it fails; the record stays readable after removal.
class SimHidDevice final {
public:
    explicit SimHidDevice(HidDeviceInfo info)
        : info_(std::move(info))
    {
    }

    // What enumeration and arrivals tell of the device from now on (the path stays the bus's).
    const HidDeviceInfo& info() const { return info_; }
    HidDeviceInfo& info() { return info_; }
    const std::string& path() const { return info_.path; }
    // Opening fails with this kind of error from now on; absent: opening succeeds.
    void setOpenError(std::optional<HidError::Kind> kind) { openError_ = kind; }

    bool isAttached() const { return attached_; }
    bool isOpen() const { return open_ != nullptr; }
    // The report length asked for by the current opener (0 while closed).
    size_t maxReportLength() const { return open_ ? open_->maxReportLength : 0; }
    int openCalls() const { return openCalls_; }
    int closeCalls() const { return closeCalls_; }

private:
    friend class SimHidBus;
    friend class SimOpenHidDevice;

    // The one opener reports go to; replaced by a later open.
    struct Opener {
        size_t maxReportLength = 0;
        HidSystem::ReportCallback onReport;
    };

    HidDeviceInfo info_;
    std::optional<HidError::Kind> openError_;
    bool attached_ = true;
    std::shared_ptr<Opener> open_;
    int openCalls_ = 0;
    int closeCalls_ = 0;
};

// The simulated machine's HID system. Devices are attached and removed by the owner; every watch
// started here sees the ones with its vendor and product id. Callbacks are delivered the way the
// platform does it: later, as tasks of the main queue, and only to watches that still exist then.
// The simulated machine is a Mac: errors carry macOS's words for them, its HID result codes
// ("not permitted" reads -536870174). Main queue only.
class SimHidBus final : public HidSystem {
public:
    explicit SimHidBus(MainQueue& main);
    ~SimHidBus() override;

    std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override;
    WatchResult watch(
        uint16_t vendorId, uint16_t productId, DeviceCallback onArrival, DeviceCallback onRemoval) override;
    OpenResult open(const std::string& path, size_t maxReportLength, ReportCallback onReport) override;

    // Plugs a device in under a path of the bus's; watches that match it hear of it.
    std::shared_ptr<SimHidDevice> attach(HidDeviceInfo info);
    // Unplugs it; an open handle goes quiet, watches that were told of it hear of the removal.
    // Nothing happens for a device that is not attached.
    void remove(const std::shared_ptr<SimHidDevice>& device);
    // Sends an input report exactly as the platform reads it (for a device with report ids the
    // first byte is usually the id). Bytes past the opener's length are cut, its full length is
    // told, so over-long reports can be sent. Only an open device receives it.
    void sendInputReport(const std::shared_ptr<SimHidDevice>& device, uint32_t reportID, std::vector<uint8_t> report);
    // Starting a watch fails with this kind of error from now on; absent: it succeeds.
    void setWatchError(std::optional<HidError::Kind> kind) { watchError_ = kind; }

    // macOS's words for an error of this kind.
    static HidError macError(HidError::Kind kind);

    // Attached devices in the order they were plugged in.
    const std::vector<std::shared_ptr<SimHidDevice>>& devices() const { return devices_; }
    // Watches started here that still exist.
    size_t watchCount() const;

    struct Watcher;

private:
    void deliverToWatchers(const std::shared_ptr<SimHidDevice>& device, bool arrival);
    void postDelivery(
        const std::shared_ptr<Watcher>& target, const std::shared_ptr<SimHidDevice>& device, bool arrival);

    MainQueue& main_;
    std::vector<std::shared_ptr<SimHidDevice>> devices_;
    std::vector<std::weak_ptr<Watcher>> watchers_;
    std::optional<HidError::Kind> watchError_;
    uint64_t attached_ = 0; // numbers the paths
};

} // namespace tovaro
