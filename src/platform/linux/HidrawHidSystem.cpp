/*
 * Serves the HID system interface over hidraw nodes: watches that report matching devices,
 * enumeration, and opening a node by syspath as a HidrawHidDevice that reads on its own thread.
 * One node source is made with the first watch, and its nodes are kept in present_ until the last
 * watch ends. Arrivals and removals reach each Watcher later on the main queue, filtered by its
 * told list, so a watcher hears of a removal only after the matching arrival. Open devices enter a
 * raw-pointer registry and leave it when destroyed, so removals and setGrabEnabled can reach them.
 */
#include "platform/linux/HidrawHidSystem.h"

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

HidrawHidDevice::HidrawHidDevice(MainQueue& main, std::shared_ptr<LinuxHidIo> io, HidrawNode node, FileDescriptor fd,
    bool usesReportIds, std::shared_ptr<HidrawGrabRule> rule, size_t maxReportLength,
    HidSystem::ReportCallback onReport)
    : main_(main)
    , io_(std::move(io))
    , node_(std::move(node))
    , fd_(std::move(fd))
    , usesReportIds_(usesReportIds)
    , rule_(std::move(rule))
    , maxReportLength_(maxReportLength)
    , onReport_(std::move(onReport))
{
    // poster_ runs a function only through life_'s guard. The reader's callbacks carry copies of
    // it, so queued reports reach deliver only through that guard.
    poster_ = life_.guard([](const std::function<void()>& fn) { fn(); });
    const auto post = poster_;
    MainQueue* queue = &main_;
    // The device starts reading as soon as it exists, on a descriptor HidrawHidSystem::open has
    // already opened and checked.
    reader_ = std::make_unique<PacketReader>(
        fd_.get(),
        [queue, post, this](std::vector<uint8_t> report) {
            queue->post([post, this, report = std::move(report)] { post([&] { deliver(report); }); });
        },
        [queue, post, this](int error) { queue->post([post, this, error] { post([&] { ended(error); }); }); });
    // The rule at creation decides the first grab. Later changes arrive through applyGrabRule.
    if (rule_->enabled) grab();
}

HidrawHidDevice::~HidrawHidDevice()
{
    // life_ ends before the reader is joined and the node closed. onClosed runs last, once nothing
    // reads the node any more.
    life_.end();
    closeNode();
    if (onClosed) onClosed();
}

void HidrawHidDevice::closeNode()
{
    reader_.reset(); // joins: nothing reads the descriptor any more
    releaseGrab();
    fd_.reset();
}

void HidrawHidDevice::deliver(const std::vector<uint8_t>& report)
{
    // Reports read before the node closed are dropped.
    if (!fd_.valid() || !onReport_) return;
    HidInputReport delivered;
    // A numbered report carries its id in its first byte, and that byte stays in bytes too.
    delivered.reportId = usesReportIds_ && !report.empty() ? report.front() : 0;
    // Bytes past maxReportLength_ are cut, while length keeps the full size. A 70-byte report with
    // a limit of 64 keeps 64 bytes and has length 70.
    delivered.bytes.assign(report.begin(), report.begin() + std::min(report.size(), maxReportLength_));
    delivered.length = report.size();
    auto callback = onReport_; // the callback may close the device
    callback(delivered);
}

void HidrawHidDevice::ended(int error)
{
    // An end arriving after the node closed does nothing.
    if (!fd_.valid()) return;
    closeNode();
    // onEnded runs after closing. HidrawHidSystem::open sets it to treat the node as removed.
    if (onEnded) onEnded(error);
}

void HidrawHidDevice::markRemoved()
{
    // This only closes and does not call onEnded, so a removal never loops back into nodeRemoved.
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

// MARK: system

struct HidrawHidSystem::Watcher {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    DeviceCallback onArrival;
    DeviceCallback onRemoval;
    // Paths this watch was told of, so removals go only where arrivals went.
    std::vector<std::string> told;
    // Set when its HidrawWatch is destroyed. Queued posts check it before calling back.
    bool ended = false;

    // A zero vendor or product id matches any device.
    bool matches(const HidDeviceInfo& device) const
    {
        return (vendorId == 0 || device.vendorId == vendorId) && (productId == 0 || device.productId == productId);
    }
};

namespace {

class HidrawWatch final : public HidWatch {
public:
    HidrawWatch(std::shared_ptr<HidrawHidSystem::Watcher> watcher, std::function<void()> ended)
        : watcher_(std::move(watcher))
        , ended_(std::move(ended))
    {
    }
    ~HidrawWatch() override
    {
        // Deliveries already queued, or running now, hold the watcher: they find it ended.
        watcher_->ended = true;
        // ended_ lets the system drop ended watchers and stop watching once none remain.
        ended_();
    }

private:
    std::shared_ptr<HidrawHidSystem::Watcher> watcher_;
    std::function<void()> ended_;
};

} // namespace

HidrawHidSystem::HidrawHidSystem(MainQueue& main, std::shared_ptr<LinuxHidIo> io, SourceFactory sources)
    : main_(main)
    , io_(std::move(io))
    , sources_(std::move(sources))
{
}

HidrawHidSystem::~HidrawHidSystem()
{
    // life_ ends before the source stops watching.
    life_.end();
    if (source_) source_->unwatch();
}

std::unique_ptr<HidrawHidSystem> HidrawHidSystem::makeSystem(MainQueue& main)
{
    return std::make_unique<HidrawHidSystem>(
        main, std::make_shared<SystemLinuxHidIo>(), [&main] { return std::make_unique<UdevHidrawNodeSource>(main); });
}

std::vector<HidrawNode> HidrawHidSystem::presentNodes()
{
    // Answers match what watches were told; without a watch, udev is asked afresh.
    if (source_) return present_;
    // Without a watch, a new source is made for this one enumeration and then dropped.
    return sources_()->enumerate();
}

std::vector<HidDeviceInfo> HidrawHidSystem::enumerate(uint16_t vendorId, uint16_t productId)
{
    // A watcher made only to use its matching rule.
    const Watcher wanted{vendorId, productId, {}, {}, {}, false};
    std::vector<HidDeviceInfo> devices;
    for (const auto& node : presentNodes()) {
        auto info = hidrawDeviceInfo(node);
        if (wanted.matches(info)) devices.push_back(std::move(info));
    }
    return devices;
}

HidSystem::WatchResult HidrawHidSystem::watch(
    uint16_t vendorId, uint16_t productId, DeviceCallback onArrival, DeviceCallback onRemoval)
{
    auto watcher = std::make_shared<Watcher>(
        Watcher{vendorId, productId, std::move(onArrival), std::move(onRemoval), {}, false});
    watchers_.push_back(watcher);
    // The first watch makes the source. nodeAdded then posts each present node to every matching
    // watcher, this one included.
    if (!source_) {
        source_ = sources_();
        source_->watch(life_.guard([this](const HidrawNode& node) { nodeAdded(node); }),
            life_.guard([this](const std::string& syspath) { nodeRemoved(syspath); }));
        for (const auto& node : source_->enumerate()) nodeAdded(node);
    } else {
        // A later watch hears only of the nodes already present, posted to it alone.
        for (const auto& node : present_) {
            auto info = hidrawDeviceInfo(node);
            if (watcher->matches(info)) post(watcher, info, true);
        }
    }
    // The watch is returned with no error.
    return {std::make_unique<HidrawWatch>(std::move(watcher), life_.guard([this] { watcherEnded(); })), std::nullopt};
}

void HidrawHidSystem::watcherEnded()
{
    // Every ended watcher is removed here, not only the one that called.
    std::erase_if(watchers_, [](const auto& watcher) { return watcher->ended; });
    // The source stays while any watch remains.
    if (!watchers_.empty() || !source_) return;
    source_->unwatch();
    source_.reset();
    // With the source gone, presentNodes enumerates afresh.
    present_.clear();
}

HidSystem::OpenResult HidrawHidSystem::open(const std::string& path, size_t maxReportLength, ReportCallback onReport)
{
    // The path is a syspath looked up among present nodes. A node not present fails with ENODEV
    // before anything is opened.
    const auto nodes = presentNodes();
    const auto node = std::find_if(nodes.begin(), nodes.end(), [&](const HidrawNode& n) { return n.syspath == path; });
    if (node == nodes.end()) return {nullptr, hidErrorForErrno(ENODEV)};
    const int fd = io_->open(node->devnode, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return {nullptr, hidErrorForErrno(-fd)};
    FileDescriptor opened(fd);
    // Node numbers are reused: the node must still be the device that udev described.
    const auto expected = hidrawDeviceInfo(*node);
    const auto info = io_->rawInfo(opened.get());
    // Vendor and product must both match what udev described, and a failed rawInfo also fails the
    // open.
    if (!info || expected.vendorId != info->vendor || expected.productId != info->product)
        return {nullptr, hidErrorForErrno(ENODEV)};
    const auto descriptor = io_->reportDescriptor(opened.get());
    // The descriptor read from the open node is preferred. udev's copy is used when that read
    // fails.
    const bool usesReportIds
        = HidReportDescriptor::parse(descriptor ? *descriptor : node->reportDescriptor).usesReportIds;

    auto device = std::make_unique<HidrawHidDevice>(
        main_, io_, *node, std::move(opened), usesReportIds, rule_, maxReportLength, std::move(onReport));
    // A failing node ends its device; it comes back as a new device when udev adds it again.
    device->onEnded = life_.guard([this, syspath = path](int) { nodeRemoved(syspath); });
    // The caller owns the device. The system keeps only a raw pointer, which onClosed removes when
    // the device is destroyed.
    HidrawHidDevice* raw = device.get();
    openDevices_->push_back(raw);
    // The registry is held weakly, so a device that outlives the system finds no list to edit.
    device->onClosed = [registry = std::weak_ptr(openDevices_), raw] {
        if (auto devices = registry.lock()) std::erase(*devices, raw);
    };
    return {std::move(device), std::nullopt};
}

void HidrawHidSystem::nodeAdded(const HidrawNode& node)
{
    // Nodes reported after the last watch ended are ignored.
    if (!source_) return;
    auto known = std::find_if(
        present_.begin(), present_.end(), [&](const HidrawNode& n) { return n.syspath == node.syspath; });
    if (known != present_.end()) {
        // A node reported again unchanged, by both the watch and the enumeration, is ignored.
        if (*known == node) return;
        nodeRemoved(node.syspath); // changed under the same name: the old device is gone
    }
    present_.push_back(node);
    const auto info = hidrawDeviceInfo(node);
    for (const auto& watcher : watchers_) {
        if (watcher->matches(info)) post(watcher, info, true);
    }
}

void HidrawHidSystem::nodeRemoved(const std::string& syspath)
{
    // Open devices on this path are closed even when the node is not in present_.
    for (HidrawHidDevice* device : *openDevices_) {
        if (device->path() == syspath) device->markRemoved();
    }
    auto found
        = std::find_if(present_.begin(), present_.end(), [&](const HidrawNode& n) { return n.syspath == syspath; });
    if (found == present_.end()) return;
    const auto info = hidrawDeviceInfo(*found);
    present_.erase(found);
    // The removal is posted to every watcher. post drops it for watchers that were never told of
    // the node.
    for (const auto& watcher : watchers_) post(watcher, info, false);
}

void HidrawHidSystem::post(const std::shared_ptr<Watcher>& target, const HidDeviceInfo& device, bool arrival)
{
    main_.post(life_.guard([this, watcher = target, device, arrival] {
        // A watch that ended after this was queued hears nothing more.
        if (watcher->ended) return;
        auto& told = watcher->told;
        const auto known = std::find(told.begin(), told.end(), device.path);
        // Example: a node added and removed before the queue runs gives an arrival that finds it
        // gone and a removal that finds it untold, so the watcher hears of neither.
        if (arrival) {
            const bool present = std::any_of(
                present_.begin(), present_.end(), [&](const HidrawNode& n) { return n.syspath == device.path; });
            if (!present || known != told.end()) return; // gone already, or told already
            told.push_back(device.path);
            if (auto callback = watcher->onArrival) callback(device);
        } else {
            if (known == told.end()) return; // never told of it
            told.erase(known);
            if (auto callback = watcher->onRemoval) callback(device);
        }
    }));
}

void HidrawHidSystem::setGrabEnabled(bool enabled)
{
    // Setting the same value does nothing.
    if (rule_->enabled == enabled) return;
    rule_->enabled = enabled;
    // Only devices open now are reached. A device opened later grabs by the rule in its
    // constructor.
    for (HidrawHidDevice* device : *openDevices_) device->applyGrabRule();
}

} // namespace tovaro
