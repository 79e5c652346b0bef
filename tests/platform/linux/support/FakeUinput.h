#pragma once

#include "core/FileDescriptor.h"
#include "platform/linux/UinputControl.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tovaro::test {

// A uinput device as the poster sees it, for machines without the uinput module: the requests
// go to a recording stand-in (which can refuse chosen ones), and the events go into one end of a
// SOCK_SEQPACKET socket pair, so each write the poster makes (one frame) arrives as one packet.
class FakeUinput {
public:
    struct Request {
        unsigned long request;
        int value;
        bool operator==(const Request&) const = default;
    };

    class Control final : public UinputControl {
    public:
        explicit Control(FakeUinput& owner)
            : owner_(owner)
        {
        }
        int request(int, unsigned long request, int value) override
        {
            std::lock_guard lock(owner_.mutex_);
            owner_.requests_.push_back({request, value});
            auto refused = owner_.refusals_.find({request, value});
            return refused == owner_.refusals_.end() ? 0 : refused->second;
        }
        int setup(int, const uinput_setup& setup) override
        {
            std::lock_guard lock(owner_.mutex_);
            owner_.setups_.push_back(setup);
            owner_.requests_.push_back({UI_DEV_SETUP, 0});
            return owner_.setupRefusal_;
        }

    private:
        FakeUinput& owner_;
    };

    FakeUinput()
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) == 0) {
            device_.reset(fds[0]);
            reader_.reset(fds[1]);
        }
    }

    // The poster's end and its control; call once.
    FileDescriptor takeDevice() { return std::move(device_); }
    std::unique_ptr<UinputControl> control() { return std::make_unique<Control>(*this); }

    // The request with this value fails with `error`.
    void refuse(unsigned long request, int value, int error) { refusals_[{request, value}] = error; }
    void refuseSetup(int error) { setupRefusal_ = error; }

    std::vector<Request> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<uinput_setup> setups() const
    {
        std::lock_guard lock(mutex_);
        return setups_;
    }

    // The frames written since the last call, each as one line of "NAME value" entries; the
    // synchronisation report that ends a frame is written "SYN". An empty string stands for a
    // packet that is not whole input_event records.
    std::vector<std::string> frames()
    {
        std::vector<std::string> out;
        for (const auto& packet : packets()) {
            std::string line;
            for (const input_event& e : packet) {
                if (!line.empty()) line += ' ';
                if (e.type == EV_SYN && e.code == SYN_REPORT && e.value == 0) {
                    line += "SYN";
                    continue;
                }
                const char* name = libevdev_event_code_get_name(e.type, e.code);
                line += (name ? name : "?") + std::string(":") + std::to_string(e.value);
            }
            out.push_back(line);
        }
        return out;
    }

    // The raw packets written since the last call, as input_event records. `untilClosed` waits
    // for packets until the poster closes its end (for a reader on a thread of its own).
    std::vector<std::vector<input_event>> packets(bool untilClosed = false)
    {
        std::vector<std::vector<input_event>> out;
        if (!reader_.valid()) return out;
        for (;;) {
            std::vector<char> buffer(64 * 1024);
            const ssize_t n = ::recv(reader_.get(), buffer.data(), buffer.size(), untilClosed ? 0 : MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            std::vector<input_event> packet(static_cast<size_t>(n) / sizeof(input_event));
            if (static_cast<size_t>(n) % sizeof(input_event) != 0) packet.clear();
            std::memcpy(packet.data(), buffer.data(), packet.size() * sizeof(input_event));
            out.push_back(std::move(packet));
        }
        return out;
    }

    // True when the poster's end has been closed (reading finds the end of the stream).
    bool deviceClosed()
    {
        char byte;
        return ::recv(reader_.get(), &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
    }

private:
    mutable std::mutex mutex_;
    FileDescriptor device_;
    FileDescriptor reader_;
    std::vector<Request> requests_;
    std::vector<uinput_setup> setups_;
    std::map<std::pair<unsigned long, int>, int> refusals_;
    int setupRefusal_ = 0;
};

} // namespace tovaro::test
