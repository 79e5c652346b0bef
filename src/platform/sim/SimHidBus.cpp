/*
 * Simulates the HID system on the main queue. Devices live in devices_ as shared records, and
 * watches are held only weakly, so dropping the returned handle ends them. Every arrival or
 * removal is posted as a main-queue task rather than called directly. Each posted delivery checks
 * again, when it runs, that the watch still exists, that the device is still attached and whether
 * that watch was told of it, so arrivals and removals stay paired per watch. Opening records the
 * opener on the device: reports go only to the latest opener, and an older handle closing does not
 * close a newer one.
 */
#include "platform/sim/SimHidBus.h"

#include <algorithm>

namespace tovaro {

namespace {

bool matches(uint16_t vendorId, uint16_t productId, const HidDeviceInfo& info)
{
    // Zero in either id is a wildcard: watch(0, 0, ...) matches every device, and (0x1234, 0)
    // matches any product of vendor 0x1234.
    return (vendorId == 0 || info.vendorId == vendorId) && (productId == 0 || info.productId == productId);
}

} // namespace

// --- open device

// The handle open() gives; destroying it closes the device unless a later open took it over.
class SimOpenHidDevice final : public HidDevice {
public:
    SimOpenHidDevice(std::shared_ptr<SimHidDevice> device, std::shared_ptr<SimHidDevice::Opener> opener)
        : device_(std::move(device))
        , opener_(std::move(opener))
        , path_(device_->path())
    {
    }
    ~SimOpenHidDevice() override
    {
        // Every handle destruction counts as a close, even for a handle that no longer owns the
        // device.
        ++device_->closeCalls_;
        // Only the current opener resets open_; if a later open() replaced it, that newer opener
        // keeps receiving reports.
        if (device_->open_ == opener_) device_->open_.reset();
    }

    const std::string& path() const override { return path_; }

private:
    std::shared_ptr<SimHidDevice> device_;
    std::shared_ptr<SimHidDevice::Opener> opener_;
    std::string path_;
};

// --- watch

struct SimHidBus::Watcher {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    DeviceCallback onArrival;
    DeviceCallback onRemoval;
    // Devices this watch has told of, so removals go only where arrivals went.
    std::vector<std::weak_ptr<SimHidDevice>> told;
};

namespace {

class SimHidWatch final : public HidWatch {
public:
    explicit SimHidWatch(std::shared_ptr<SimHidBus::Watcher> watcher)
        : watcher_(std::move(watcher))
    {
    }

private:
    std::shared_ptr<SimHidBus::Watcher> watcher_; // the bus holds it weakly
};

} // namespace

// --- bus

SimHidBus::SimHidBus(MainQueue& main)
    : main_(main)
{
}
SimHidBus::~SimHidBus() = default;

HidError SimHidBus::macError(HidError::Kind kind)
{
    // The Mac's HID result codes (0xE00002E2 not permitted, 0xE00002C0 no device, 0xE00002C5
    // exclusive access, 0xE00002BC error), printed as the signed 32-bit numbers they are.
    switch (kind) {
    case HidError::Kind::accessDenied:
        return {kind, "-536870174"};
    case HidError::Kind::noDevice:
        return {kind, "-536870208"};
    case HidError::Kind::busy:
        return {kind, "-536870203"};
    case HidError::Kind::failed:
        break;
    }
    return {HidError::Kind::failed, "-536870212"};
}

std::vector<HidDeviceInfo> SimHidBus::enumerate(uint16_t vendorId, uint16_t productId)
{
    std::vector<HidDeviceInfo> found;
    for (const auto& device : devices_)
        if (matches(vendorId, productId, device->info())) found.push_back(device->info());
    return found;
}

HidSystem::WatchResult SimHidBus::watch(
    uint16_t vendorId, uint16_t productId, DeviceCallback onArrival, DeviceCallback onRemoval)
{
    // A configured watch error fails the watch before anything is registered or announced.
    if (watchError_) return {nullptr, macError(*watchError_)};
    auto watcher = std::make_shared<Watcher>();
    watcher->vendorId = vendorId;
    watcher->productId = productId;
    watcher->onArrival = std::move(onArrival);
    watcher->onRemoval = std::move(onRemoval);
    // Expired watchers are pruned only here, when a new watch starts; deliverToWatchers and
    // watchCount skip them instead.
    std::erase_if(watchers_, [](const auto& weak) { return weak.expired(); });
    watchers_.push_back(watcher);
    // Devices that are already present are announced like new arrivals.
    for (const auto& device : devices_)
        if (matches(vendorId, productId, device->info())) postDelivery(watcher, device, true);
    return {std::make_unique<SimHidWatch>(std::move(watcher)), std::nullopt};
}

HidSystem::OpenResult SimHidBus::open(const std::string& path, size_t maxReportLength, ReportCallback onReport)
{
    auto found
        = std::find_if(devices_.begin(), devices_.end(), [&](const auto& device) { return device->path() == path; });
    if (found == devices_.end()) return {nullptr, macError(HidError::Kind::noDevice)};
    const auto& device = *found;
    // The call is counted before the error check, so failed opens also show in openCalls.
    ++device->openCalls_;
    if (device->openError_) return {nullptr, macError(*device->openError_)};
    // A new opener replaces any earlier one without closing that earlier handle; the earlier
    // handle's destructor then leaves open_ alone.
    device->open_ = std::make_shared<SimHidDevice::Opener>(SimHidDevice::Opener{maxReportLength, std::move(onReport)});
    return {std::make_unique<SimOpenHidDevice>(device, device->open_), std::nullopt};
}

size_t SimHidBus::watchCount() const
{
    return static_cast<size_t>(
        std::count_if(watchers_.begin(), watchers_.end(), [](const auto& weak) { return !weak.expired(); }));
}

std::shared_ptr<SimHidDevice> SimHidBus::attach(HidDeviceInfo info)
{
    // Paths come from a counter that never resets, so a device plugged in again gets a new path:
    // sim-hid-1, then sim-hid-2, and so on.
    info.path = "sim-hid-" + std::to_string(++attached_);
    auto device = std::make_shared<SimHidDevice>(std::move(info));
    devices_.push_back(device);
    deliverToWatchers(device, true);
    return device;
}

void SimHidBus::remove(const std::shared_ptr<SimHidDevice>& device)
{
    auto it = std::find(devices_.begin(), devices_.end(), device);
    if (it == devices_.end()) return;
    devices_.erase(it);
    // Cleared before delivery so that arrivals still queued for this device are dropped when they
    // run, and queued reports are ignored.
    device->attached_ = false;
    device->open_.reset();
    deliverToWatchers(device, false);
}

void SimHidBus::deliverToWatchers(const std::shared_ptr<SimHidDevice>& device, bool arrival)
{
    for (const auto& weak : watchers_) {
        auto watcher = weak.lock();
        if (!watcher) continue;
        // Removals go to every live watch regardless of ids; the posted task drops them where no
        // arrival was told.
        if (arrival && !matches(watcher->vendorId, watcher->productId, device->info())) continue;
        postDelivery(watcher, device, arrival);
    }
}

void SimHidBus::postDelivery(
    const std::shared_ptr<Watcher>& target, const std::shared_ptr<SimHidDevice>& device, bool arrival)
{
    main_.post([weak = std::weak_ptr<Watcher>(target), device, arrival] {
        auto watcher = weak.lock();
        if (!watcher) return;
        auto& told = watcher->told;
        // Matched by identity: an entry whose device record no longer exists locks to null and
        // never matches.
        auto known = std::find_if(told.begin(), told.end(), [&](const auto& t) { return t.lock() == device; });
        if (arrival) {
            if (!device->isAttached() || known != told.end()) return; // gone already, or told already
            told.push_back(device);
            if (auto callback = watcher->onArrival) callback(device->info());
        } else {
            if (known == told.end()) return; // never announced here
            told.erase(known);
            if (auto callback = watcher->onRemoval) callback(device->info());
        }
    });
}

void SimHidBus::sendInputReport(
    const std::shared_ptr<SimHidDevice>& device, uint32_t reportID, std::vector<uint8_t> report)
{
    main_.post([device, reportID, report = std::move(report)] {
        if (!device->attached_ || !device->open_) return;
        auto opener = device->open_; // the callback may close the device
        // The third field carries the full length from before truncation: a 100-byte report sent
        // to an opener that asked for 64 arrives with 64 bytes and a length of 100.
        HidInputReport delivered{reportID, report, report.size()};
        if (delivered.bytes.size() > opener->maxReportLength) delivered.bytes.resize(opener->maxReportLength);
        if (opener->onReport) opener->onReport(delivered);
    });
}

} // namespace tovaro
