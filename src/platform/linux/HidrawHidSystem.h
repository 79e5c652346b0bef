#pragma once

#include "core/FileDescriptor.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "core/Timer.h"
#include "platform/HidSystem.h"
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

// One hidraw node opened as a HID device: the open node, a reader thread, and the node's evdev
// nodes grabbed by the grab rule. Reports reach the callback on the main queue, with the report
// id taken from the first byte when the descriptor numbers its reports. A node that fails while
// open (ENODEV, EIO, hang-up) closes itself and tells the system through `onEnded`; one that
// udev removes is closed by the system (markRemoved). Destroying the device closes it.
//
// Main queue only, apart from the reader thread, which only posts what it read.
class HidrawHidDevice final : public HidDevice {
public:
    HidrawHidDevice(MainQueue& main, std::shared_ptr<LinuxHidIo> io, HidrawNode node, FileDescriptor fd,
        bool usesReportIds, std::shared_ptr<HidrawGrabRule> rule, size_t maxReportLength,
        HidSystem::ReportCallback onReport);
    ~HidrawHidDevice() override;
    HidrawHidDevice(const HidrawHidDevice&) = delete;
    HidrawHidDevice& operator=(const HidrawHidDevice&) = delete;

    const std::string& path() const override { return node_.syspath; }

    const HidrawNode& node() const { return node_; }
    bool isOpen() const { return fd_.valid(); }
    // Evdev nodes held with EVIOCGRAB right now.
    size_t grabbedNodes() const { return grabbed_.size(); }

    // The node went away: the device closes.
    void markRemoved();
    // Grabs or releases the evdev nodes of an open device as the rule says now.
    void applyGrabRule();

    // The node failed while open (its errno, 0 for end of file); the device is closed already.
    std::function<void(int error)> onEnded;
    // The device is being destroyed.
    std::function<void()> onClosed;

private:
    void closeNode();
    void grab();
    void releaseGrab();
    void note(const std::string& text, bool isWarning);
    void deliver(const std::vector<uint8_t>& report);
    void ended(int error);

    MainQueue& main_;
    std::shared_ptr<LinuxHidIo> io_;
    HidrawNode node_;
    FileDescriptor fd_;
    bool usesReportIds_ = false;
    std::shared_ptr<HidrawGrabRule> rule_;
    size_t maxReportLength_ = 0;
    HidSystem::ReportCallback onReport_;

    std::vector<FileDescriptor> grabbed_;
    Timer grabRetry_; // while a key of a node to grab is down
    std::unique_ptr<PacketReader> reader_;

    Lifetime life_;
    // Made from life_ on the main queue; the reader thread only uses its own copies.
    std::function<void(const std::function<void()>&)> poster_;
};

// The machine's HID devices on Linux: the hidraw nodes that a HidrawNodeSource reports (udev on
// a real machine). While anything watches, one source watches the nodes and the system keeps the
// list of present ones; enumeration and open() then answer from it. Main queue only.
class HidrawHidSystem final : public HidSystem {
public:
    using SourceFactory = std::function<std::unique_ptr<HidrawNodeSource>()>;

    HidrawHidSystem(MainQueue& main, std::shared_ptr<LinuxHidIo> io, SourceFactory sources);
    ~HidrawHidSystem() override;
    HidrawHidSystem(const HidrawHidSystem&) = delete;
    HidrawHidSystem& operator=(const HidrawHidSystem&) = delete;
    // The real machine: libudev and the real system calls.
    static std::unique_ptr<HidrawHidSystem> makeSystem(MainQueue& main);

    std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override;
    WatchResult watch(
        uint16_t vendorId, uint16_t productId, DeviceCallback onArrival, DeviceCallback onRemoval) override;
    OpenResult open(const std::string& path, size_t maxReportLength, ReportCallback onReport) override;

    // The grab rule; set its onNote to hear of grabs and releases.
    HidrawGrabRule& grabRule() { return *rule_; }
    // Pausing the mapping releases the remote's keys to the desktop; resuming grabs them again.
    void setGrabEnabled(bool enabled);

    struct Watcher;

private:
    void watcherEnded();
    std::vector<HidrawNode> presentNodes();
    void nodeAdded(const HidrawNode& node);
    void nodeRemoved(const std::string& syspath);
    void post(const std::shared_ptr<Watcher>& watcher, const HidDeviceInfo& device, bool arrival);

    MainQueue& main_;
    std::shared_ptr<LinuxHidIo> io_;
    SourceFactory sources_;
    std::shared_ptr<HidrawGrabRule> rule_ = std::make_shared<HidrawGrabRule>();
    std::vector<std::shared_ptr<Watcher>> watchers_;
    // While anything watches: the source, and the present nodes in the order they were found.
    std::unique_ptr<HidrawNodeSource> source_;
    std::vector<HidrawNode> present_;
    // Devices open now; each removes itself when it closes.
    std::shared_ptr<std::vector<HidrawHidDevice*>> openDevices_ = std::make_shared<std::vector<HidrawHidDevice*>>();
    Lifetime life_;
};

} // namespace tovaro
