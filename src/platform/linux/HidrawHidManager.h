#pragma once

#include "core/FileDescriptor.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "platform/HidManager.h"
#include "platform/linux/HidrawNode.h"
#include "platform/linux/LinuxHidIo.h"
#include "platform/linux/PacketReader.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovaro {

// Whether the evdev nodes of open HID devices are grabbed (EVIOCGRAB), so that the desktop does
// not act on the remote's keys as well: while Tovaro has the remote open, unless paused. A node
// is grabbed only while none of its keys is down (a key grabbed while down would never be
// released on the desktop); until then the grab is tried again every `retryInterval`. Every
// grab and release is told through `onNote` (for the signal log). Main queue only.
struct HidrawGrabRule {
    static constexpr double retryInterval = 0.05;
    bool enabled = true;
    std::function<void(const std::string& text, bool isWarning)> onNote;
};

// One hidraw node as a HID device. Opening it opens the node, reads its report descriptor,
// grabs its evdev nodes (by the grab rule) and starts a reader thread; reports reach the
// registered callback on the main queue with the report id taken from the first byte when the
// descriptor numbers its reports. A node that fails while open (ENODEV, EIO, hang-up) closes
// itself and tells the manager through `onEnded`.
//
// Main queue only, apart from the reader thread, which only posts what it read.
class HidrawHidDevice final : public HidDevice {
public:
    HidrawHidDevice(
        MainQueue& main, std::shared_ptr<LinuxHidIo> io, HidrawNode node, std::shared_ptr<HidrawGrabRule> rule);
    ~HidrawHidDevice() override;
    HidrawHidDevice(const HidrawHidDevice&) = delete;
    HidrawHidDevice& operator=(const HidrawHidDevice&) = delete;

    std::optional<PropertyValue> property(const std::string& key) const override;
    IOReturn open(uint32_t options) override;
    IOReturn close(uint32_t options) override;
    void registerInputReportCallback(uint8_t* buffer, size_t length, InputReportCallback callback) override;

    const HidrawNode& node() const { return node_; }
    const PropertyDictionary& properties() const { return properties_; }
    bool isOpen() const { return fd_.valid(); }
    bool isRemoved() const { return removed_; }
    // Evdev nodes held with EVIOCGRAB right now.
    size_t grabbedNodes() const { return grabbed_.size(); }

    // The node went away: the device closes, and opening it fails from now on.
    void markRemoved();
    // Grabs or releases the evdev nodes of an open device as the rule says now.
    void applyGrabRule();

    // The node failed while open (its errno, 0 for end of file); the device is closed already.
    std::function<void(int error)> onEnded;

private:
    void closeNode();
    void grab();
    void releaseGrab();
    void note(const std::string& text, bool isWarning);
    void deliver(uint64_t serial, const std::vector<uint8_t>& report);
    void ended(uint64_t serial, int error);

    MainQueue& main_;
    std::shared_ptr<LinuxHidIo> io_;
    HidrawNode node_;
    PropertyDictionary properties_;
    std::shared_ptr<HidrawGrabRule> rule_;

    FileDescriptor fd_;
    std::vector<FileDescriptor> grabbed_;
    Timer grabRetry_; // while a key of a node to grab is down
    std::unique_ptr<PacketReader> reader_;
    bool usesReportIds_ = false;
    bool removed_ = false;
    uint64_t openSerial_ = 0; // moves on every open and close, so late reports are dropped
    uint8_t* buffer_ = nullptr;
    size_t bufferLength_ = 0;
    InputReportCallback callback_;

    Lifetime life_;
    // Made from life_ on the main queue; the reader thread only uses its own copies.
    std::function<void(const std::function<void()>&)> poster_;
};

// The HID manager over the hidraw nodes that a HidrawNodeSource reports (udev on a real
// machine). Like the platform's, it announces matching devices already present when it opens,
// and arrivals and removals while it is open and scheduled, always later on the main queue.
// Main queue only.
class HidrawHidManager final : public HidManager {
public:
    HidrawHidManager(MainQueue& main, std::shared_ptr<LinuxHidIo> io, std::unique_ptr<HidrawNodeSource> source,
        std::shared_ptr<HidrawGrabRule> rule, std::function<void(const std::shared_ptr<HidrawHidDevice>&)> made);
    ~HidrawHidManager() override;

    void setDeviceMatching(const PropertyDictionary& matching) override { matching_ = matching; }
    void registerDeviceMatchingCallback(DeviceCallback callback) override { matchingCallback_ = std::move(callback); }
    void registerDeviceRemovalCallback(DeviceCallback callback) override { removalCallback_ = std::move(callback); }
    void scheduleWithMainQueue() override { scheduled_ = true; }
    void unscheduleFromMainQueue() override { scheduled_ = false; }
    IOReturn open(uint32_t options) override;
    IOReturn close(uint32_t options) override;
    std::vector<std::shared_ptr<HidDevice>> copyDevices() override;

private:
    void nodeAdded(const HidrawNode& node);
    void nodeRemoved(const std::string& syspath);
    void post(const std::shared_ptr<HidrawHidDevice>& device, bool arrival);

    MainQueue& main_;
    std::shared_ptr<LinuxHidIo> io_;
    std::unique_ptr<HidrawNodeSource> source_;
    std::shared_ptr<HidrawGrabRule> rule_;
    std::function<void(const std::shared_ptr<HidrawHidDevice>&)> made_;
    PropertyDictionary matching_;
    DeviceCallback matchingCallback_;
    DeviceCallback removalCallback_;
    bool scheduled_ = false;
    bool open_ = false;
    // Present nodes in the order they were found; `matched` says which were announced.
    struct Entry {
        std::shared_ptr<HidrawHidDevice> device;
        bool matched = false;
    };
    std::vector<Entry> entries_;
    Lifetime life_;
};

// The machine's HID system on Linux: hidraw nodes found and watched through udev.
class HidrawHidSystem final : public HidSystem {
public:
    using SourceFactory = std::function<std::unique_ptr<HidrawNodeSource>()>;

    HidrawHidSystem(MainQueue& main, std::shared_ptr<LinuxHidIo> io, SourceFactory sources);
    // The real machine: libudev and the real system calls.
    static std::unique_ptr<HidrawHidSystem> makeSystem(MainQueue& main);

    std::unique_ptr<HidManager> createManager() override;

    // The grab rule; set its onNote to hear of grabs and releases.
    HidrawGrabRule& grabRule() { return *rule_; }
    // Pausing the mapping releases the remote's keys to the desktop; resuming grabs them again.
    void setGrabEnabled(bool enabled);

private:
    MainQueue& main_;
    std::shared_ptr<LinuxHidIo> io_;
    SourceFactory sources_;
    std::shared_ptr<HidrawGrabRule> rule_ = std::make_shared<HidrawGrabRule>();
    // Devices made by this system's managers (for setGrabEnabled); managers hold it weakly.
    std::shared_ptr<std::vector<std::weak_ptr<HidrawHidDevice>>> devices_
        = std::make_shared<std::vector<std::weak_ptr<HidrawHidDevice>>>();
};

} // namespace tovaro
