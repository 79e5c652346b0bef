#pragma once

#include "core/FileDescriptor.h"
#include "core/MainQueue.h"
#include "platform/linux/HidrawNode.h"
#include "platform/linux/LinuxHidIo.h"

#include <linux/input.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tovaro::test {

// Device nodes for the hidraw and evdev readers where the kernel has no uhid: opening a node
// gives one end of a socketpair(AF_UNIX, SOCK_SEQPACKET), whose other end the test writes
// recorded reports into (each write one report, boundaries kept as hidraw reads them); the
// ioctls answer from tables and every grab is written down. Main queue only, like its callers.
class FakeHidIo final : public LinuxHidIo {
public:
    std::map<std::string, int> openErrors; // path -> errno
    std::map<std::string, RawInfo> rawInfos; // by node path
    std::map<std::string, std::vector<uint8_t>> descriptors;
    std::map<std::string, std::string> evdevNames;
    std::map<std::string, bool> evdevHasKeys; // default: true
    std::map<std::string, int> grabErrors; // path -> errno
    std::map<std::string, bool> keyHeld; // a key of the node is down (default: none)
    std::vector<std::string> grabs; // "grab PATH" / "release PATH"

    int open(const std::string& path, int) override
    {
        if (auto error = openErrors.find(path); error != openErrors.end()) return -error->second;
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return -errno;
        kernelEnds_[path] = FileDescriptor(pair[1]);
        paths_[pair[0]] = path;
        return pair[0];
    }
    std::optional<RawInfo> rawInfo(int fd) override { return find(rawInfos, fd); }
    std::optional<std::vector<uint8_t>> reportDescriptor(int fd) override { return find(descriptors, fd); }
    std::optional<std::string> evdevName(int fd) override { return find(evdevNames, fd); }
    std::optional<std::vector<uint8_t>> evdevBits(int fd, unsigned type) override
    {
        if (type != 0) return std::nullopt;
        auto keys = find(evdevHasKeys, fd);
        std::vector<uint8_t> bits(4, 0);
        bits[0] |= 1 << EV_SYN;
        if (keys.value_or(true)) bits[0] |= 1 << EV_KEY;
        return bits;
    }
    std::optional<std::vector<uint8_t>> keysDown(int fd) override
    {
        std::vector<uint8_t> bits(96, 0);
        if (find(keyHeld, fd).value_or(false)) bits[KEY_VOLUMEUP / 8] |= 1 << (KEY_VOLUMEUP % 8);
        return bits;
    }
    int grab(int fd, bool exclusive) override
    {
        const std::string path = paths_[fd];
        if (exclusive) {
            if (auto error = grabErrors.find(path); error != grabErrors.end()) return -error->second;
        }
        grabs.push_back((exclusive ? "grab " : "release ") + path);
        return 0;
    }

    // Writes one report as the kernel would hand it to a reader of the node.
    bool sendReport(const std::string& path, const std::vector<uint8_t>& report)
    {
        auto end = kernelEnds_.find(path);
        return end != kernelEnds_.end()
            && ::write(end->second.get(), report.data(), report.size()) == ssize_t(report.size());
    }
    // The node's other side goes away: the reader sees the end of the device.
    void hangUp(const std::string& path) { kernelEnds_.erase(path); }

private:
    template <typename T> std::optional<T> find(const std::map<std::string, T>& table, int fd)
    {
        auto path = paths_.find(fd);
        if (path == paths_.end()) return std::nullopt;
        auto found = table.find(path->second);
        if (found == table.end()) return std::nullopt;
        return found->second;
    }

    std::map<std::string, FileDescriptor> kernelEnds_;
    std::map<int, std::string> paths_; // descriptors handed out (numbers may be reused: the last wins)
};

// The udev side: nodes present and their arrival and removal, told to every watching source
// later on the main queue, as the monitor thread does. Main queue only.
class FakeHidrawNodes {
public:
    explicit FakeHidrawNodes(MainQueue& main)
        : main_(main)
    {
    }

    void add(const HidrawNode& node)
    {
        nodes_.push_back(node);
        for (auto& watcher : *watchers_) {
            auto callback = watcher.added;
            main_.post([callback, node] {
                if (callback) callback(node);
            });
        }
    }
    void remove(const std::string& syspath)
    {
        std::erase_if(nodes_, [&](const HidrawNode& n) { return n.syspath == syspath; });
        for (auto& watcher : *watchers_) {
            auto callback = watcher.removed;
            main_.post([callback, syspath] {
                if (callback) callback(syspath);
            });
        }
    }

    std::unique_ptr<HidrawNodeSource> makeSource() { return std::make_unique<Source>(*this); }

private:
    struct Watcher {
        const void* source;
        std::function<void(const HidrawNode&)> added;
        std::function<void(const std::string&)> removed;
    };
    class Source final : public HidrawNodeSource {
    public:
        explicit Source(FakeHidrawNodes& nodes)
            : nodes_(nodes)
            , watchers_(nodes.watchers_)
        {
        }
        ~Source() override { unwatch(); }
        std::vector<HidrawNode> enumerate() override { return nodes_.nodes_; }
        void watch(
            std::function<void(const HidrawNode&)> added, std::function<void(const std::string&)> removed) override
        {
            unwatch();
            watchers_->push_back({this, std::move(added), std::move(removed)});
        }
        void unwatch() override
        {
            std::erase_if(*watchers_, [this](const Watcher& w) { return w.source == this; });
        }

    private:
        FakeHidrawNodes& nodes_;
        std::shared_ptr<std::vector<Watcher>> watchers_;
    };

    MainQueue& main_;
    std::vector<HidrawNode> nodes_;
    std::shared_ptr<std::vector<Watcher>> watchers_ = std::make_shared<std::vector<Watcher>>();
};

} // namespace tovaro::test
