#pragma once

#include "core/FileDescriptor.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "platform/linux/HidrawNode.h"

#include <memory>
#include <thread>

struct udev;
struct udev_device;

namespace tovaro {

// The hidraw nodes of the machine through libudev: enumeration, and a udev monitor read on a
// thread of its own whose add and remove events reach the main queue.
//
// Threads: enumerate(), watch() and unwatch() on the main queue. While watching, the monitor
// thread owns the udev monitor and its own udev context (libudev objects are not thread-safe);
// it only posts what it read. unwatch() and the destructor join it.
class UdevHidrawNodeSource final : public HidrawNodeSource {
public:
    explicit UdevHidrawNodeSource(MainQueue& main);
    ~UdevHidrawNodeSource() override;
    UdevHidrawNodeSource(const UdevHidrawNodeSource&) = delete;
    UdevHidrawNodeSource& operator=(const UdevHidrawNodeSource&) = delete;

    std::vector<HidrawNode> enumerate() override;
    void watch(std::function<void(const HidrawNode&)> added, std::function<void(const std::string&)> removed) override;
    void unwatch() override;

    // The node record of one hidraw udev device (used by enumeration and the monitor).
    static std::optional<HidrawNode> describe(udev* context, udev_device* hidraw);

private:
    void runMonitor(std::function<void(const HidrawNode&)> added, std::function<void(const std::string&)> removed);

    MainQueue& main_;
    FileDescriptor wake_; // eventfd: the monitor thread should end
    std::thread thread_;
    Lifetime life_;
    std::function<void(const std::function<void()>&)> poster_; // made from life_ on the main queue
};

} // namespace tovaro
