#include "input/HidRemoteMonitor.h"

#include "core/Text.h"
#include "input/HidUsageDecoder.h"
#include "input/RemoteInputTexts.h"
#include "model/RemoteButtonCatalog.h"

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <span>

namespace tovaro {

namespace {

// Device properties that may hold the firmware revision, in the order they are tried.
constexpr const char* firmwareKeys[]
    = {"kBTFirmwareRevisionKey", "BTFirmwareRevision", "FirmwareRevision", "FirmwareVersion"};
constexpr const char* remoteNameHint = "Chromecast";

std::optional<std::string> textProperty(const HidDevice& device, const char* key)
{
    auto value = device.property(key);
    if (!value) return std::nullopt;
    if (auto text = property::text(*value)) return *text;
    return std::nullopt;
}

std::string withCode(std::string_view prefix, int64_t code)
{
    return std::string(prefix) + std::to_string(code) + std::string(remoteInputTexts::codeSuffix);
}

} // namespace

HidRemoteMonitor::HidRemoteMonitor(
    MainQueue& main, HidSystem& hid, PowerSources& powerSources, PowerStatusTool& powerStatusTool)
    : main_(main)
    , hid_(hid)
    , powerSources_(powerSources)
    , powerStatusTool_(powerStatusTool)
{
}

HidRemoteMonitor::~HidRemoteMonitor()
{
    // Tasks still queued for this monitor find it gone.
    life_.end();
    if (main_.isCurrent())
        stopOnMain(false);
    else
        runOnMainAndWait([this] { stopOnMain(false); });
}

void HidRemoteMonitor::runOnMainAndWait(const std::function<void()>& body)
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    main_.post([&] {
        body();
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_one();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
}

void HidRemoteMonitor::start()
{
    if (!main_.isCurrent()) {
        runOnMainAndWait([this] { startOnMain(); });
        return;
    }
    startOnMain();
}

void HidRemoteMonitor::stop()
{
    if (!main_.isCurrent()) {
        runOnMainAndWait([this] { stopOnMain(true); });
        return;
    }
    stopOnMain(true);
}

void HidRemoteMonitor::startOnMain()
{
    if (manager_) stopOnMain(true);

    manager_ = hid_.createManager();
    auto* manager = manager_.get();
    uint64_t started = ++managerGeneration_;
    manager->setDeviceMatching({
        {"VendorID", static_cast<int64_t>(RemoteButtonCatalog::chromecastVID)},
        {"ProductID", static_cast<int64_t>(RemoteButtonCatalog::chromecastPID)},
    });
    manager->registerDeviceMatchingCallback(
        life_.guard([this](IOReturn result, const std::shared_ptr<HidDevice>& device) {
            if (result == kIOReturnSuccess) attach(device);
        }));
    manager->registerDeviceRemovalCallback(
        life_.guard([this](IOReturn, const std::shared_ptr<HidDevice>& device) { detach(device); }));
    manager->scheduleWithMainQueue();

    IOReturn opened = manager->open(0);
    if (opened != kIOReturnSuccess) {
        stopOnMain(true);
        if (onStatusNote) onStatusNote(withCode(remoteInputTexts::hidManagerOpenFailedPrefix, opened), true);
        return;
    }

    if (!device_) {
        auto devices = manager->copyDevices();
        if (!devices.empty()) attach(devices.front());
    }
    // attach() raises callbacks that may have stopped or restarted the monitor meanwhile.
    if (!manager_ || managerGeneration_ != started) return;

    batteryTimer_ = main_.every(batteryPollInterval, batteryPollInterval, life_.guard([this] { refreshBattery(); }));
}

void HidRemoteMonitor::stopOnMain(bool publishDefault)
{
    batteryTimer_.cancel();
    batteryTimer_ = Timer();
    closeDevice();
    if (auto manager = std::move(manager_)) {
        manager->registerDeviceMatchingCallback(nullptr);
        manager->registerDeviceRemovalCallback(nullptr);
        manager->unscheduleFromMainQueue();
        manager->close(0);
    }
    if (publishDefault) publish(RemoteDeviceInfo{});
}

void HidRemoteMonitor::attach(const std::shared_ptr<HidDevice>& device)
{
    if (!manager_ || device_ || !device) return;
    device_ = device;
    ++deviceGeneration_;

    RemoteDeviceInfo info;
    info.connected = true;
    info.name = textProperty(*device, "Product").value_or(RemoteDeviceInfo{}.name);
    auto uuid = textProperty(*device, "PhysicalDeviceUniqueID");
    physicalUUID_ = uuid ? std::optional(text::upperCased(*uuid)) : std::nullopt;
    for (auto key : firmwareKeys) {
        if (auto firmware = textProperty(*device, key)) {
            info.firmware = *firmware;
            break;
        }
    }
    info.manufacturer = textProperty(*device, "Manufacturer").value_or("");
    info.serial = textProperty(*device, "SerialNumber").value_or("");
    info.address = textProperty(*device, "DeviceAddress").value_or("");
    if (auto version = device->property("VersionNumber")) info.versionNumber = property::integer(*version).value_or(0);

    IOReturn opened = device->open(0);
    if (opened == kIOReturnSuccess) {
        isDeviceOpened_ = true;
        reportBuffer_ = std::make_unique<uint8_t[]>(reportCapacity);
        device->registerInputReportCallback(reportBuffer_.get(), reportCapacity,
            life_.guard([this](IOReturn result, HidReportType, uint32_t reportID, const uint8_t* report,
                            size_t length) { handleInputReport(result, reportID, report, length); }));
        // Raised once the device is fully set up, so that a callback that stops the monitor
        // finds an open device to close.
        if (onAccessDenied) onAccessDenied(false);
    }
    if (device_ != device) return;

    info.batteryPercent = powerSourceBattery(info.name);
    if (!info.batteryPercent) info.batteryPercent = hidBattery(*device);
    publish(info);

    if (device_ != device) return;
    if (opened == kIOReturnNotPermitted && onAccessDenied) onAccessDenied(true);
    if (device_ != device) return;
    if (opened != kIOReturnSuccess && onStatusNote)
        onStatusNote(withCode(remoteInputTexts::hidDeviceOpenFailedPrefix, opened), true);
    if (device_ != device) return;
    if (!currentInfo_.batteryPercent) refreshBattery();
}

void HidRemoteMonitor::detach(const std::shared_ptr<HidDevice>& device)
{
    if (!device_ || device_ != device) return;
    closeDevice();
    publish(RemoteDeviceInfo{});
    if (!manager_ || device_) return; // a callback restarted or stopped the monitor
    for (auto& candidate : manager_->copyDevices()) {
        if (candidate != device) {
            attach(candidate);
            break;
        }
    }
}

void HidRemoteMonitor::closeDevice()
{
    if (device_ && reportBuffer_) {
        device_->registerInputReportCallback(reportBuffer_.get(), reportCapacity, nullptr);
        device_->close(0);
        reportBuffer_.reset();
    }
    device_.reset();
    reportBuffer_.reset();
    physicalUUID_.reset();
    isDeviceOpened_ = false;
    ++deviceGeneration_;
}

void HidRemoteMonitor::publish(const RemoteDeviceInfo& info)
{
    if (info == currentInfo_) return;
    currentInfo_ = info;
    if (onDeviceInfoChanged) onDeviceInfoChanged(info);
}

void HidRemoteMonitor::handleInputReport(IOReturn result, uint32_t reportID, const uint8_t* report, size_t length)
{
    if (result != kIOReturnSuccess || length > reportCapacity || (length > 0 && !report)) return;
    Bytes bytes(report, report + length);
    // Devices with report ids put the id in front of the payload; the decoder wants the payload.
    if (reportID != 0 && !bytes.empty() && bytes.front() == reportID) bytes.erase(bytes.begin());
    auto usage = HidUsageDecoder::decodeUsage(static_cast<int64_t>(reportID), bytes);
    if (!usage) return;
    if (onUsageEvent) onUsageEvent(*usage, static_cast<int64_t>(reportID), bytes);
}

void HidRemoteMonitor::refreshBattery()
{
    if (!main_.isCurrent()) {
        main_.post(life_.guard([this] { refreshBattery(); }));
        return;
    }
    if (!device_ || !currentInfo_.connected) return;

    auto level = powerSourceBattery(currentInfo_.name);
    if (!level) level = hidBattery(*device_);
    if (level) {
        auto info = currentInfo_;
        info.batteryPercent = level;
        publish(info);
        return;
    }
    queryPmsetBattery(currentInfo_.name);
}

void HidRemoteMonitor::queryPmsetBattery(const std::string& name)
{
    if (batteryQueryInFlight_) return;
    batteryQueryInFlight_ = true;
    uint64_t generation = deviceGeneration_;
    auto finish = life_.guard([this, generation](std::optional<int> level) {
        batteryQueryInFlight_ = false;
        if (deviceGeneration_ != generation) {
            // The device changed while the tool ran: its answer is about another device.
            refreshBattery();
            return;
        }
        if (!level) return; // the last known level stays
        auto info = currentInfo_;
        info.batteryPercent = level;
        publish(info);
    });
    MainQueue* main = &main_;
    powerStatusTool_.queryAccessoryPower([finish, main, name](std::optional<std::string> output) {
        // The tool finishes on a thread of its own; its text is read there, the result is used
        // on the main queue.
        std::optional<int> level;
        if (output) level = RemoteButtonCatalog::parsePmsetBatteryPercent(text::replacingInvalidUTF8(*output), name);
        main->post([finish, level]() mutable { finish(level); });
    });
}

std::optional<int> HidRemoteMonitor::powerSourceBattery(const std::string& name)
{
    for (auto& description : powerSources_.snapshot()) {
        if (!description) continue;
        auto nameValue = property::find(*description, kPowerSourceNameKey);
        auto sourceName = nameValue ? property::text(*nameValue) : nullptr;
        if (!sourceName) continue;
        bool qualifies = text::caseInsensitiveContains(*sourceName, remoteNameHint)
            || (!name.empty() && text::caseInsensitiveContains(*sourceName, name));
        if (!qualifies) continue;

        auto currentValue = property::find(*description, kPowerSourceCurrentCapacityKey);
        auto current = currentValue ? property::number(*currentValue) : std::nullopt;
        if (!current) continue;
        double max = 100;
        if (auto maxValue = property::find(*description, kPowerSourceMaxCapacityKey)) {
            if (auto number = property::number(*maxValue)) {
                if (*number <= 0) continue;
                max = *number;
            }
        }
        double level = std::round(*current / max * 100); // halves away from zero
        if (level >= 0 && level <= 100) return static_cast<int>(level);
    }
    return std::nullopt;
}

std::optional<int> HidRemoteMonitor::hidBattery(const HidDevice& device) const
{
    auto value = device.property("BatteryStrength");
    if (!value) return std::nullopt;
    auto level = property::integer(*value);
    if (!level || *level < 0 || *level > 100) return std::nullopt;
    return static_cast<int>(*level);
}

} // namespace tovaro
