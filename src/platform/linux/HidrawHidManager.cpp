/*
 * Turns the hidraw nodes reported by a node source into HID devices behind a manager-style open,
 * match and callback interface. HidrawHidManager keeps one entry per node syspath and makes a
 * HidrawHidDevice for each added node. For devices that matched, it queues arrival and removal
 * callbacks on the main queue. Each new device is also handed to a system-wide registry of weak
 * pointers, so setGrabEnabled can reach it. Opening a device checks the node against its udev
 * properties, starts a PacketReader whose reports and end are posted back to the main queue, and
 * grabs the node's key-reporting evdev nodes under the shared grab rule.
 */
#include "platform/linux/HidrawHidManager.h"

#include "platform/linux/HidReportDescriptor.h"
#include "platform/linux/LinuxRemoteTexts.h"
#include "platform/linux/UdevHidrawNodeSource.h"

#include <fcntl.h>
#include <linux/input.h>

#include <algorithm>
#include <cstring>

namespace tovaro {

namespace {

bool hasBit(const std::vector<uint8_t>& bits, unsigned bit)
{
    // Bit n lives in byte n/8 at position n%8. A bit past the end of the array reads as unset.
    return bit / 8 < bits.size() && (bits[bit / 8] >> (bit % 8)) & 1;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : "、") + name;
    return text;
}

} // namespace

// MARK: device

HidrawHidDevice::HidrawHidDevice(
    MainQueue& main, std::shared_ptr<LinuxHidIo> io, HidrawNode node, std::shared_ptr<HidrawGrabRule> rule)
    : main_(main)
    , io_(std::move(io))
    , node_(std::move(node))
    , properties_(hidrawProperties(node_))
    , rule_(std::move(rule))
{
    // poster_ runs a function only through life_'s guard. The reader's callbacks carry copies of
    // it, so queued reports and ends reach this device only through that guard.
    poster_ = life_.guard([](const std::function<void()>& fn) { fn(); });
}

HidrawHidDevice::~HidrawHidDevice()
{
    // life_ ends before the reader is joined and the node closed.
    life_.end();
    closeNode();
}

std::optional<PropertyValue> HidrawHidDevice::property(const std::string& key) const
{
    auto found = properties_.find(key);
    if (found == properties_.end()) return std::nullopt;
    return found->second;
}

IOReturn HidrawHidDevice::open(uint32_t)
{
    // Once removed, the device cannot be opened again. If the node comes back, nodeAdded makes a
    // new device for it.
    if (removed_) return kIOReturnNoDevice;
    // Opening twice keeps the first descriptor.
    if (fd_.valid()) return kIOReturnSuccess;
    const int fd = io_->open(node_.devnode, O_RDONLY | O_NONBLOCK);
    // io_->open returns a negative errno on failure.
    if (fd < 0) return ioReturnForErrno(-fd);
    FileDescriptor opened(fd);
    // Node numbers are reused: the node must still be the device that udev described.
    auto info = io_->rawInfo(opened.get());
    auto vendor = property::find(properties_, "VendorID");
    auto product = property::find(properties_, "ProductID");
    // A property that udev did not give is not checked. A failed rawInfo always fails the open.
    if (!info || (vendor && property::integer(*vendor) != int64_t(info->vendor))
        || (product && property::integer(*product) != int64_t(info->product)))
        return kIOReturnNoDevice;
    auto descriptor = io_->reportDescriptor(opened.get());
    // The descriptor read from the open node is preferred. udev's copy is used when that read
    // fails.
    usesReportIds_ = HidReportDescriptor::parse(descriptor ? *descriptor : node_.reportDescriptor).usesReportIds;

    // fd_ must hold the descriptor before the reader starts, since the reader is given fd_.get().
    fd_ = std::move(opened);
    // Each open takes a new serial, and reports or ends carrying an older one are dropped.
    // Example: open gives 1, close moves it to 2, and a reopen gives 3, so a report still queued
    // from the first open (serial 1) is ignored.
    const uint64_t serial = ++openSerial_;
    const auto post = poster_;
    MainQueue* main = &main_;
    reader_ = std::make_unique<PacketReader>(
        fd_.get(),
        [main, post, this, serial](std::vector<uint8_t> report) {
            // The reader thread only posts. deliver runs later on the main queue, through the
            // guard.
            main->post([post, this, serial, report = std::move(report)] { post([&] { deliver(serial, report); }); });
        },
        [main, post, this, serial](
            int error) { main->post([post, this, serial, error] { post([&] { ended(serial, error); }); }); });
    // Grabbing comes after the reader starts, so a failed grab still leaves the device open and
    // reading.
    if (rule_->enabled) grab();
    return kIOReturnSuccess;
}

IOReturn HidrawHidDevice::close(uint32_t)
{
    if (!fd_.valid()) return kIOReturnNotOpen;
    closeNode();
    return kIOReturnSuccess;
}

void HidrawHidDevice::closeNode()
{
    reader_.reset(); // joins: nothing reads the descriptor any more
    releaseGrab();
    fd_.reset();
    // Moving the serial on makes anything this reader already posted stale.
    ++openSerial_;
}

void HidrawHidDevice::registerInputReportCallback(uint8_t* buffer, size_t length, InputReportCallback callback)
{
    // An empty callback also forgets the buffer, and deliver returns early without a callback, so
    // the buffer is not written afterwards.
    buffer_ = callback ? buffer : nullptr;
    bufferLength_ = callback ? length : 0;
    callback_ = std::move(callback);
}

void HidrawHidDevice::deliver(uint64_t serial, const std::vector<uint8_t>& report)
{
    if (serial != openSerial_ || !fd_.valid() || !callback_) return;
    // Only as much as the buffer holds is copied, but the callback gets the full size. A 70-byte
    // report into a 64-byte buffer copies 64 bytes and reports 70.
    const size_t copied = std::min(report.size(), bufferLength_);
    if (copied > 0) std::memcpy(buffer_, report.data(), copied);
    // A numbered report carries its id in its first byte, and that byte stays in the buffer too.
    const uint32_t reportID = usesReportIds_ && !report.empty() ? report.front() : 0;
    auto callback = callback_; // the callback may unregister itself
    callback(kIOReturnSuccess, HidReportType::input, reportID, buffer_, report.size());
}

void HidrawHidDevice::ended(uint64_t serial, int error)
{
    // An end from an earlier open, or one arriving after close, does nothing.
    if (serial != openSerial_ || !fd_.valid()) return;
    closeNode();
    // onEnded runs after the device is already closed. The manager's handler then removes the
    // device.
    if (onEnded) onEnded(error);
}

void HidrawHidDevice::markRemoved()
{
    removed_ = true;
    // Closing here also drops reports already posted and releases any grabs.
    if (fd_.valid()) closeNode();
}

void HidrawHidDevice::applyGrabRule()
{
    if (!fd_.valid()) return;
    if (rule_->enabled)
        grab();
    else
        releaseGrab();
}

void HidrawHidDevice::grab()
{
    // Nothing is done while nodes are held or a retry is waiting, so grab can be called again at
    // any time.
    if (!grabbed_.empty() || grabRetry_.isPending()) return;
    std::vector<FileDescriptor> nodes;
    std::vector<std::string> paths, held, failed;
    for (const auto& path : node_.eventNodes) {
        const int fd = io_->open(path, O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            failed.push_back(path + " (" + std::strerror(-fd) + ")");
            continue;
        }
        FileDescriptor node(fd);
        // Only nodes with keys act on the desktop; others are left alone.
        auto types = io_->evdevBits(node.get(), 0);
        // When the event types cannot be read, the node is still kept for grabbing.
        if (types && !hasBit(*types, EV_KEY)) continue;
        auto down = io_->keysDown(node.get());
        // A non-zero byte of the key state means some key is down. One such node delays the grab
        // of every node of this device.
        if (down && std::any_of(down->begin(), down->end(), [](uint8_t bits) { return bits != 0; })) {
            // The desktop saw this key go down and must see it go up: try again shortly.
            grabRetry_ = main_.after(HidrawGrabRule::retryInterval, life_.guard([this] {
                // The fired timer is cleared before grab checks grabRetry_.isPending().
                grabRetry_ = Timer();
                // The device may have closed, or grabbing may have been turned off, while the
                // timer waited.
                if (fd_.valid() && rule_->enabled) grab();
            }));
            // The descriptors opened so far go with the local vector, and none of them was
            // grabbed.
            return;
        }
        nodes.push_back(std::move(node));
        paths.push_back(path);
    }
    // Nodes are grabbed only after every node was checked, so a key held on a later node never
    // leaves earlier nodes grabbed.
    for (size_t i = 0; i < nodes.size(); ++i) {
        FileDescriptor& node = nodes[i];
        const std::string& path = paths[i];
        // io_->grab returns 0 or a negative errno.
        if (const int result = io_->grab(node.get(), true); result != 0) {
            failed.push_back(path + " (" + std::strerror(-result) + ")");
            continue;
        }
        const std::string name = io_->evdevName(node.get()).value_or("");
        held.push_back(name.empty() ? path : path + " " + name);
        grabbed_.push_back(std::move(node));
    }
    // Held nodes and failures are told in separate notes, and the failures note is a warning.
    if (!held.empty()) note(std::string(linuxRemoteTexts::grabbedPrefix) + joined(held), false);
    if (!failed.empty()) note(std::string(linuxRemoteTexts::grabFailedPrefix) + joined(failed), true);
}

void HidrawHidDevice::releaseGrab()
{
    // A pending retry is cancelled even when nothing is held, so a closed or paused device does
    // not grab later.
    grabRetry_.cancel();
    grabRetry_ = Timer();
    if (grabbed_.empty()) return;
    for (auto& node : grabbed_) io_->grab(node.get(), false);
    grabbed_.clear();
    // The release note names every event node of the device, not only the ones that were held.
    note(std::string(linuxRemoteTexts::releasedPrefix) + joined(node_.eventNodes), false);
}

void HidrawHidDevice::note(const std::string& text, bool isWarning)
{
    // Told later, like every other platform callback, so the note never runs inside open().
    std::weak_ptr<HidrawGrabRule> rule = rule_;
    // The rule is held weakly, so a note queued after the rule is gone is dropped.
    main_.post([rule, text, isWarning] {
        if (auto r = rule.lock(); r && r->onNote) r->onNote(text, isWarning);
    });
}

// MARK: manager

HidrawHidManager::HidrawHidManager(MainQueue& main, std::shared_ptr<LinuxHidIo> io,
    std::unique_ptr<HidrawNodeSource> source, std::shared_ptr<HidrawGrabRule> rule,
    std::function<void(const std::shared_ptr<HidrawHidDevice>&)> made)
    : main_(main)
    , io_(std::move(io))
    , source_(std::move(source))
    , rule_(std::move(rule))
    , made_(std::move(made))
{
}

HidrawHidManager::~HidrawHidManager()
{
    // life_ ends first, before the watch is stopped.
    life_.end();
    if (open_) source_->unwatch();
}

IOReturn HidrawHidManager::open(uint32_t)
{
    if (open_) return kIOReturnSuccess;
    open_ = true;
    // Watching starts before the enumeration so a node added in between is not missed. A node
    // reported by both is ignored the second time by nodeAdded.
    source_->watch(life_.guard([this](const HidrawNode& node) { nodeAdded(node); }),
        life_.guard([this](const std::string& syspath) { nodeRemoved(syspath); }));
    for (const auto& node : source_->enumerate()) nodeAdded(node);
    return kIOReturnSuccess;
}

IOReturn HidrawHidManager::close(uint32_t)
{
    if (!open_) return kIOReturnNotOpen;
    open_ = false;
    source_->unwatch();
    // Closing drops every device without calling the removal callback.
    entries_.clear();
    return kIOReturnSuccess;
}

std::vector<std::shared_ptr<HidDevice>> HidrawHidManager::copyDevices()
{
    std::vector<std::shared_ptr<HidDevice>> devices;
    if (!open_) return devices;
    for (const auto& entry : entries_) {
        // Only devices that matched when they were added are returned.
        if (entry.matched) devices.push_back(entry.device);
    }
    return devices;
}

void HidrawHidManager::nodeAdded(const HidrawNode& node)
{
    if (!open_) return;
    auto known = std::find_if(
        entries_.begin(), entries_.end(), [&](const Entry& e) { return e.device->node().syspath == node.syspath; });
    if (known != entries_.end()) {
        // The same node reported again is ignored, unless its device was marked removed.
        if (known->device->node() == node && !known->device->isRemoved()) return;
        nodeRemoved(node.syspath); // changed under the same name: the old device is gone
    }
    auto device = std::make_shared<HidrawHidDevice>(main_, io_, node, rule_);
    // The match is decided once, at arrival. A later setDeviceMatching does not change existing
    // entries.
    const bool matched = hidPropertiesMatch(matching_, device->properties());
    // The device's callback holds the device weakly, because the device stores that callback
    // itself.
    std::weak_ptr<HidrawHidDevice> weak = device;
    device->onEnded = life_.guard([this, weak](int) {
        // A failing node ends its device; it comes back as a new device when udev adds it again.
        if (auto ended = weak.lock()) nodeRemoved(ended->node().syspath);
    });
    entries_.push_back({device, matched});
    // made_ lets the system track every device for grab changes, matched or not.
    if (made_) made_(device);
    if (matched) post(device, true);
}

void HidrawHidManager::nodeRemoved(const std::string& syspath)
{
    auto found = std::find_if(
        entries_.begin(), entries_.end(), [&](const Entry& e) { return e.device->node().syspath == syspath; });
    if (found == entries_.end()) return;
    // The entry is copied before erase, because erase invalidates found.
    const Entry entry = *found;
    entries_.erase(found);
    entry.device->markRemoved();
    // A removal is announced only for a device whose arrival was.
    if (entry.matched) post(entry.device, false);
}

void HidrawHidManager::post(const std::shared_ptr<HidrawHidDevice>& device, bool arrival)
{
    main_.post(life_.guard([this, device, arrival] {
        // open_ and scheduled_ are checked when the callback runs, not when it is queued, so a
        // close or unschedule in between silences it.
        if (!open_ || !scheduled_) return;
        const DeviceCallback& callback = arrival ? matchingCallback_ : removalCallback_;
        if (!callback) return;
        auto copy = callback; // the callback may replace itself
        copy(kIOReturnSuccess, device);
    }));
}

// MARK: system

HidrawHidSystem::HidrawHidSystem(MainQueue& main, std::shared_ptr<LinuxHidIo> io, SourceFactory sources)
    : main_(main)
    , io_(std::move(io))
    , sources_(std::move(sources))
{
}

std::unique_ptr<HidrawHidSystem> HidrawHidSystem::makeSystem(MainQueue& main)
{
    return std::make_unique<HidrawHidSystem>(
        main, std::make_shared<SystemLinuxHidIo>(), [&main] { return std::make_unique<UdevHidrawNodeSource>(main); });
}

std::unique_ptr<HidManager> HidrawHidSystem::createManager()
{
    // The manager's callback holds the registry weakly, so once the system is gone nothing is
    // added.
    std::weak_ptr<std::vector<std::weak_ptr<HidrawHidDevice>>> registry = devices_;
    return std::make_unique<HidrawHidManager>(
        main_, io_, sources_(), rule_, [registry](const std::shared_ptr<HidrawHidDevice>& device) {
            auto list = registry.lock();
            if (!list) return;
            // Expired entries are pruned each time a device is added, so the list holds only live
            // devices and the new one.
            std::erase_if(*list, [](const auto& weak) { return weak.expired(); });
            list->push_back(device);
        });
}

void HidrawHidSystem::setGrabEnabled(bool enabled)
{
    // Setting the same value does nothing, not even a new grab attempt.
    if (rule_->enabled == enabled) return;
    rule_->enabled = enabled;
    for (const auto& weak : *devices_) {
        // applyGrabRule ignores devices that are not open.
        if (auto device = weak.lock()) device->applyGrabRule();
    }
}

} // namespace tovaro
