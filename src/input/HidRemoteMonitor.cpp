/*
 * Runs the remote's HID channel on the main queue. start() opens a platform watch whose arrival
 * and removal callbacks call attach() and detach(). An opened device's input reports go through
 * HidUsageDecoder to onUsageEvent, and publish() raises onDeviceInfoChanged only when the record
 * really changes. Battery levels come from the power sources, then the device property, then an
 * asynchronous power-status query checked against deviceGeneration_ when it answers. followLink()
 * re-reads the Bluetooth link, and its record stands in while no HID device is attached; since any
 * callback may call start() or stop(), later steps recheck watch_, device_ or watchGeneration_.
 */
#include "input/HidRemoteMonitor.h"

#include "atvv/ATVVServiceUUIDs.h"
#include "core/Text.h"
#include "input/HidUsageDecoder.h"
#include "input/RemoteInputTexts.h"
#include "model/RemoteButtonCatalog.h"
#include "platform/BleCentral.h"

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <span>
#include <utility>

namespace tovaro {

namespace {

constexpr const char* remoteNameHint = "Chromecast";

// With the HID prefixes, which end in an open parenthesis, the error's message lands inside the
// parentheses that codeSuffix closes.
std::string withError(std::string_view prefix, const HidError& error)
{
    return std::string(prefix) + error.message + std::string(remoteInputTexts::codeSuffix);
}

// An accessory is the remote when it announces the remote's device id, or else offers its voice
// service: a stack that read no device id off the remote still lists its services.
bool isRemote(const BluetoothAccessory& accessory)
{
    // Vendor and product id must both match; one alone falls through to the service check.
    if (accessory.vendorId == RemoteButtonCatalog::chromecastVID
        && accessory.productId == RemoteButtonCatalog::chromecastPID)
        return true;
    for (const auto& uuid : accessory.serviceUUIDs)
        if (bleUUIDEquals(uuid, atvv::serviceUUID)) return true;
    return false;
}

RemoteDeviceInfo linkInfo(const BluetoothAccessory& accessory)
{
    RemoteDeviceInfo info;
    info.connected = true;
    if (!accessory.name.empty()) info.name = accessory.name;
    info.address = accessory.address;
    info.versionNumber = accessory.versionNumber;
    // A level outside 0–100 is dropped, not clamped, so batteryPercent stays empty.
    if (accessory.batteryLevel && *accessory.batteryLevel >= 0 && *accessory.batteryLevel <= 100)
        info.batteryPercent = static_cast<int>(*accessory.batteryLevel);
    return info;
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

// life_.end() comes first so that guarded callbacks and queued tasks do nothing from here on.
// stopOnMain(false) closes everything without raising onDeviceInfoChanged while the object is
// being torn down.
HidRemoteMonitor::~HidRemoteMonitor()
{
    // Tasks still queued for this monitor find it gone.
    life_.end();
    if (main_.isCurrent())
        stopOnMain(false);
    else
        runOnMainAndWait([this] { stopOnMain(false); });
}

// The posted task uses these locals by reference; that works because this thread does not return
// until the task has set finished. Callers reach this only off the main queue: called on it, the
// wait would block the very queue that must run the task.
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
    // Off the main queue the call blocks until the main queue has run startOnMain, so that queue
    // must be running.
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
    // A restart first tears the old watch down and publishes the default record.
    if (watch_) stopOnMain(true);

    // Bumped before anything can raise a callback, so the check after attach() can tell whether a
    // callback restarted the monitor.
    uint64_t started = ++watchGeneration_;
    // Both callbacks are guarded by life_, so the platform can still deliver them after
    // destruction without reaching this object.
    auto watching = hid_.watch(RemoteButtonCatalog::chromecastVID, RemoteButtonCatalog::chromecastPID,
        life_.guard([this](const HidDeviceInfo& device) { attach(device); }),
        life_.guard([this](const HidDeviceInfo& device) { detach(device); }));
    // On failure any partial state is cleared and the default record published; the status note is
    // raised only when the platform gave an error.
    if (!watching.watch) {
        stopOnMain(true);
        if (onStatusNote && watching.error)
            onStatusNote(withError(remoteInputTexts::hidManagerOpenFailedPrefix, *watching.error), true);
        return;
    }
    watch_ = std::move(watching.watch);

    // Devices that were already present when the watch opened are not announced as arrivals here,
    // so the first one the enumeration returns is attached.
    if (!device_) {
        auto devices = presentRemotes();
        if (!devices.empty()) attach(devices.front());
    }
    // attach() raises callbacks that may have stopped or restarted the monitor meanwhile.
    if (!watch_ || watchGeneration_ != started) return;

    // The timer handle is kept because dropping a Timer does not cancel it; stopOnMain cancels it.
    // followLink() then takes in the link's state at once rather than at the first tick.
    batteryTimer_ = main_.every(batteryPollInterval, batteryPollInterval, life_.guard([this] { refreshBattery(); }));
    followLink();
}

void HidRemoteMonitor::stopOnMain(bool publishDefault)
{
    // Cancel before replacing: assigning an empty Timer alone would leave the old task scheduled.
    batteryTimer_.cancel();
    batteryTimer_ = Timer();
    // closeDevice() also bumps deviceGeneration_, so a power-status answer still in flight is
    // treated as stale.
    closeDevice();
    watch_.reset();
    link_.reset();
    // Reset so the next connection after a restart is reported as connected, not reconnected.
    linkWasConnected_ = false;
    if (publishDefault) publish(RemoteDeviceInfo{});
}

std::vector<HidDeviceInfo> HidRemoteMonitor::presentRemotes()
{
    return hid_.enumerate(RemoteButtonCatalog::chromecastVID, RemoteButtonCatalog::chromecastPID);
}

void HidRemoteMonitor::attach(const HidDeviceInfo& device)
{
    // Only one device at a time, and only while watching.
    if (!watch_ || device_) return;
    device_ = device;
    // Copied so the checks below compare against this attach's path even after a callback replaces
    // device_.
    const std::string path = device.path;
    ++deviceGeneration_;

    RemoteDeviceInfo info;
    info.connected = true;
    // Without a product string the default record's name is used.
    info.name = device.product.value_or(RemoteDeviceInfo{}.name);
    // Stored upper-cased, as physicalUUID() promises, so callers comparing identifiers need not
    // fold case.
    physicalUUID_ = device.physicalDeviceID ? std::optional(text::upperCased(*device.physicalDeviceID)) : std::nullopt;
    if (device.firmwareRevision) info.firmware = *device.firmwareRevision;
    info.manufacturer = device.manufacturer.value_or("");
    info.serial = device.serialNumber.value_or("");
    info.address = device.bluetoothAddress.value_or("");
    info.versionNumber = device.releaseNumber;

    // Reports longer than reportCapacity are ignored in handleInputReport via fits(); the report
    // callback is guarded like the watch callbacks.
    auto opened = hid_.open(
        path, reportCapacity, life_.guard([this](const HidInputReport& report) { handleInputReport(report); }));
    const bool isOpen = opened.device != nullptr;
    if (isOpen) {
        isDeviceOpened_ = true;
        openDevice_ = std::move(opened.device);
        // Raised once the device is fully set up, so that a callback that stops the monitor
        // finds an open device to close.
        if (onAccessDenied) onAccessDenied(false);
    }
    const bool denied = opened.error && opened.error->kind == HidError::Kind::accessDenied;
    // Each of publish(), onAccessDenied and onStatusNote may stop, restart or detach the monitor,
    // so every later step first checks that this same path is still attached.
    const auto stillAttached = [this, &path] { return device_ && device_->path == path; };
    if (!stillAttached()) return;

    // Power sources are asked by the remote's name first; the device's own battery property is
    // only the fallback.
    info.batteryPercent = powerSourceBattery(info.name);
    if (!info.batteryPercent) info.batteryPercent = hidBattery();
    publish(info);

    if (!stillAttached()) return;
    if (denied && onAccessDenied) onAccessDenied(true);
    if (!stillAttached()) return;
    // Raised only when opening failed; with no error given, a default HidError supplies the
    // message.
    if (!isOpen && onStatusNote)
        onStatusNote(withError(remoteInputTexts::hidDeviceOpenFailedPrefix, opened.error.value_or(HidError{})), true);
    if (!stillAttached()) return;
    // Neither source had a level, so refreshBattery() may end in a power-status query.
    if (!currentInfo_.batteryPercent) refreshBattery();
}

void HidRemoteMonitor::detach(const HidDeviceInfo& device)
{
    // Removal of any device other than the attached one is ignored.
    if (!device_ || device_->path != device.path) return;
    closeDevice();
    // Without its HID device the remote is what its Bluetooth link tells.
    followLink();
    // The removed device may still be listed by the enumeration, so only a different path is
    // attached.
    if (!watch_ || device_) return; // a callback restarted or stopped the monitor
    for (auto& candidate : presentRemotes()) {
        if (candidate.path != device.path) {
            attach(candidate);
            break;
        }
    }
}

void HidRemoteMonitor::closeDevice()
{
    openDevice_.reset();
    device_.reset();
    physicalUUID_.reset();
    isDeviceOpened_ = false;
    // Bumped here as well as in attach(), so an answer started for one device never lands on the
    // next.
    ++deviceGeneration_;
}

void HidRemoteMonitor::publish(const RemoteDeviceInfo& info)
{
    // The defaulted == compares every field, so a repeat of the same record raises nothing.
    if (info == currentInfo_) return;
    currentInfo_ = info;
    if (onDeviceInfoChanged) onDeviceInfoChanged(info);
}

void HidRemoteMonitor::handleInputReport(const HidInputReport& report)
{
    if (!report.fits()) return;
    Bytes bytes = report.bytes;
    const uint32_t reportID = report.reportId;
    // Devices with report ids put the id in front of the payload; the decoder wants the payload.
    if (reportID != 0 && !bytes.empty() && bytes.front() == reportID) bytes.erase(bytes.begin());
    auto usage = HidUsageDecoder::decodeUsage(static_cast<int64_t>(reportID), bytes);
    if (!usage) return;
    if (onUsageEvent) onUsageEvent(*usage, static_cast<int64_t>(reportID), bytes);
}

void HidRemoteMonitor::refreshBattery()
{
    // Calls from other threads are queued, not run in place, and are guarded in case the monitor
    // is gone by then.
    if (!main_.isCurrent()) {
        main_.post(life_.guard([this] { refreshBattery(); }));
        return;
    }
    if (!watch_) return;
    const uint64_t started = watchGeneration_;
    followLink();
    // A callback may have stopped or restarted the monitor.
    if (!watch_ || watchGeneration_ != started) return;
    // With no HID device attached the battery comes from the link record, which followLink()
    // already published.
    if (!device_ || !currentInfo_.connected) return;

    auto level = powerSourceBattery(currentInfo_.name);
    if (!level) level = hidBattery();
    if (level) {
        // Only the battery field changes; the rest of the record stays as published.
        auto info = currentInfo_;
        info.batteryPercent = level;
        publish(info);
        return;
    }
    queryPmsetBattery(currentInfo_.name);
}

void HidRemoteMonitor::queryPmsetBattery(const std::string& name)
{
    // A second request while a query runs is dropped, not queued.
    if (batteryQueryInFlight_) return;
    batteryQueryInFlight_ = true;
    uint64_t generation = deviceGeneration_;
    auto finish = life_.guard([this, generation](std::optional<int> level) {
        // Cleared before the retry below, so that retry can start a fresh query for the new
        // device.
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
    // The tool's callback captures only copies and the queue pointer, not this; the monitor is
    // touched only through the guarded finish, on the main queue.
    MainQueue* main = &main_;
    powerStatusTool_.queryAccessoryPower([finish, main, name](std::optional<std::string> output) {
        // The tool finishes on a thread of its own; its text is read there, the result is used
        // on the main queue.
        std::optional<int> level;
        // Bytes that are not valid UTF-8 become U+FFFD before parsing, so parsing always gets
        // valid text.
        if (output) level = RemoteButtonCatalog::parsePmsetBatteryPercent(text::replacingInvalidUTF8(*output), name);
        main->post([finish, level]() mutable { finish(level); });
    });
}

std::optional<BluetoothAccessory> HidRemoteMonitor::remoteAccessory()
{
    std::optional<BluetoothAccessory> found;
    for (auto& accessory : powerSources_.bluetoothAccessories()) {
        if (!isRemote(accessory)) continue;
        // A connected accessory wins at once; otherwise the first disconnected match is kept.
        if (accessory.connected) return accessory;
        if (!found) found = std::move(accessory);
    }
    return found;
}

void HidRemoteMonitor::followLink()
{
    std::optional<RemoteDeviceInfo> now;
    if (auto accessory = remoteAccessory(); accessory && accessory->connected) now = linkInfo(*accessory);
    const std::optional<RemoteDeviceInfo> before = std::exchange(link_, now);

    std::optional<RemoteLinkChange> change;
    // For example, the first connection after start gives connected; a disconnect then a return
    // gives disconnected, then reconnected.
    if (now && !before)
        change = linkWasConnected_ ? RemoteLinkChange::reconnected : RemoteLinkChange::connected;
    else if (!now && before)
        change = RemoteLinkChange::disconnected;
    else if (now && now->batteryPercent && now->batteryPercent != before->batteryPercent)
        change = RemoteLinkChange::battery;
    if (now) linkWasConnected_ = true;

    const uint64_t started = watchGeneration_;
    // The link speaks for the record only while no HID device is attached; with no link either,
    // that is the default record.
    if (!device_) publish(now.value_or(RemoteDeviceInfo{}));
    // The record's callback may have stopped or restarted the monitor: the change is then stale.
    if (!watch_ || watchGeneration_ != started) return;
    // On a disconnection now is empty, so the last-seen link record is passed.
    if (change && onLinkChanged) onLinkChanged(*change, now ? *now : *before);
}

std::optional<int> HidRemoteMonitor::powerSourceBattery(const std::string& name)
{
    for (auto& description : powerSources_.snapshot()) {
        if (!description) continue;
        auto nameValue = property::find(*description, kPowerSourceNameKey);
        auto sourceName = nameValue ? property::text(*nameValue) : nullptr;
        if (!sourceName) continue;
        // A source qualifies by remoteNameHint or by the remote's own name, both matched
        // case-insensitively as substrings.
        bool qualifies = text::caseInsensitiveContains(*sourceName, remoteNameHint)
            || (!name.empty() && text::caseInsensitiveContains(*sourceName, name));
        if (!qualifies) continue;

        auto currentValue = property::find(*description, kPowerSourceCurrentCapacityKey);
        auto current = currentValue ? property::number(*currentValue) : std::nullopt;
        if (!current) continue;
        double max = 100;
        // A missing max counts as 100, while a max of zero or less skips this source. For example
        // current 7 of max 9 gives 77.8, which rounds to 78.
        if (auto maxValue = property::find(*description, kPowerSourceMaxCapacityKey)) {
            if (auto number = property::number(*maxValue)) {
                if (*number <= 0) continue;
                max = *number;
            }
        }
        double level = std::round(*current / max * 100); // halves away from zero
        // Out-of-range results fall through to the next source.
        if (level >= 0 && level <= 100) return static_cast<int>(level);
    }
    return std::nullopt;
}

std::optional<int> HidRemoteMonitor::hidBattery()
{
    if (!device_) return std::nullopt;
    // The level is read from a fresh enumeration, because the HidDeviceInfo stored at attach time
    // holds a stale value.
    for (const auto& device : presentRemotes()) {
        if (device.path != device_->path) continue;
        if (!device.batteryLevel || *device.batteryLevel < 0 || *device.batteryLevel > 100) return std::nullopt;
        return static_cast<int>(*device.batteryLevel);
    }
    return std::nullopt;
}

} // namespace tovaro
