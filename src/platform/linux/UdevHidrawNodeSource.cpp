#include "platform/linux/UdevHidrawNodeSource.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>

namespace tovaro {

namespace {

// One RAII owner per libudev handle.
struct UdevDeleter {
    void operator()(udev* p) const { udev_unref(p); }
    void operator()(udev_device* p) const { udev_device_unref(p); }
    void operator()(udev_enumerate* p) const { udev_enumerate_unref(p); }
    void operator()(udev_monitor* p) const { udev_monitor_unref(p); }
};
template <typename T> using UdevPtr = std::unique_ptr<T, UdevDeleter>;

std::string text(const char* value)
{
    return value ? value : "";
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::optional<int64_t> hexAttribute(udev_device* device, const char* name)
{
    const std::string value = text(udev_device_get_sysattr_value(device, name));
    int64_t number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number, 16);
    if (value.empty() || error != std::errc()) return std::nullopt;
    return number;
}

} // namespace

UdevHidrawNodeSource::UdevHidrawNodeSource(MainQueue& main)
    : main_(main)
{
    poster_ = life_.guard([](const std::function<void()>& fn) { fn(); });
}

UdevHidrawNodeSource::~UdevHidrawNodeSource()
{
    life_.end();
    unwatch();
}

std::optional<HidrawNode> UdevHidrawNodeSource::describe(udev* context, udev_device* hidraw)
{
    const char* devnode = udev_device_get_devnode(hidraw);
    if (!devnode) return std::nullopt;
    HidrawNode node;
    node.syspath = text(udev_device_get_syspath(hidraw));
    node.devnode = devnode;
    // The parent is owned by its child: not unreferenced here.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    if (!hid) return node;
    for (const char* key : {"HID_ID", "HID_NAME", "HID_UNIQ", "HID_PHYS"}) {
        if (const char* value = udev_device_get_property_value(hid, key)) node.hidProperties[key] = value;
    }
    node.reportDescriptor = readFile(text(udev_device_get_syspath(hid)) + "/report_descriptor");

    // The input devices the kernel made from the same HID device: their evdev nodes, and the
    // version number the remote gave (its firmware version).
    UdevPtr<udev_enumerate> inputs(udev_enumerate_new(context));
    if (!inputs) return node;
    udev_enumerate_add_match_subsystem(inputs.get(), "input");
    udev_enumerate_add_match_parent(inputs.get(), hid);
    udev_enumerate_scan_devices(inputs.get());
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(inputs.get()))
    {
        UdevPtr<udev_device> input(udev_device_new_from_syspath(context, udev_list_entry_get_name(entry)));
        if (!input) continue;
        const std::string path = text(udev_device_get_devnode(input.get()));
        if (path.rfind("/dev/input/event", 0) == 0) node.eventNodes.push_back(path);
        if (!node.inputVersion) node.inputVersion = hexAttribute(input.get(), "id/version");
    }
    return node;
}

std::vector<HidrawNode> UdevHidrawNodeSource::enumerate()
{
    std::vector<HidrawNode> nodes;
    UdevPtr<udev> context(udev_new());
    if (!context) return nodes;
    UdevPtr<udev_enumerate> devices(udev_enumerate_new(context.get()));
    if (!devices) return nodes;
    udev_enumerate_add_match_subsystem(devices.get(), "hidraw");
    udev_enumerate_scan_devices(devices.get());
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(devices.get()))
    {
        UdevPtr<udev_device> device(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!device) continue;
        if (auto node = describe(context.get(), device.get())) nodes.push_back(std::move(*node));
    }
    return nodes;
}

void UdevHidrawNodeSource::watch(
    std::function<void(const HidrawNode&)> added, std::function<void(const std::string&)> removed)
{
    unwatch();
    wake_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    thread_
        = std::thread([this, added = std::move(added), removed = std::move(removed)] { runMonitor(added, removed); });
}

void UdevHidrawNodeSource::unwatch()
{
    if (!thread_.joinable()) return;
    const uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_.get(), &one, sizeof one);
    thread_.join();
    wake_.reset();
}

void UdevHidrawNodeSource::runMonitor(
    std::function<void(const HidrawNode&)> added, std::function<void(const std::string&)> removed)
{
    UdevPtr<udev> context(udev_new());
    if (!context) return;
    UdevPtr<udev_monitor> monitor(udev_monitor_new_from_netlink(context.get(), "udev"));
    if (!monitor) return;
    udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr);
    if (udev_monitor_enable_receiving(monitor.get()) < 0) return;
    const auto post = poster_; // this thread's own copy
    for (;;) {
        pollfd fds[2] = {{udev_monitor_get_fd(monitor.get()), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents & POLLIN) return;
        if (!(fds[0].revents & POLLIN)) continue;
        UdevPtr<udev_device> device(udev_monitor_receive_device(monitor.get()));
        if (!device) continue;
        const std::string action = text(udev_device_get_action(device.get()));
        if (action == "add") {
            if (auto node = describe(context.get(), device.get())) {
                main_.post([post, added, node = std::move(*node)] { post([&] { added(node); }); });
            }
        } else if (action == "remove") {
            main_.post([post, removed, syspath = text(udev_device_get_syspath(device.get()))] {
                post([&] { removed(syspath); });
            });
        }
    }
}

} // namespace tovaro
