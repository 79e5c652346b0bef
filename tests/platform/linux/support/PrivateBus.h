#pragma once

#include "core/ChildProcess.h"
#include "core/Files.h"
#include "support/TempDir.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tovaro::test {

// Reads one line from a child's pipe, waiting at most `timeoutMs` for each byte; empty at the
// end of the stream or on time-out.
inline std::string readLine(int fd, int timeoutMs = 30000)
{
    std::string line;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int n = ::poll(&ready, 1, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return line;
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || c == '\n') return line;
        line += c;
    }
}

// A D-Bus daemon of the test's own, on a socket in a temporary folder, with an open policy
// except the destinations given to `deny` (which answer AccessDenied, as a system bus refusing a
// service does). Its address goes to the code under test explicitly; no bus variable is set.
// The destructor stops the daemon, and every stand-in started on it, by process id.
class PrivateBus {
public:
    explicit PrivateBus(const std::vector<std::string>& deny = {})
    {
        std::string policy = "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n";
        for (const auto& name : deny) policy += "    <deny send_destination=\"" + name + "\"/>\n";
        const auto config = folder_ / "bus.conf";
        files::writeAtomically(config,
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n"
            "  <type>session</type>\n"
            "  <listen>unix:path="
                + (folder_ / "bus").string()
                + "</listen>\n"
                  "  <auth>EXTERNAL</auth>\n"
                  "  <policy context=\"default\">\n"
                + policy
                + "  </policy>\n"
                  "</busconfig>\n");
        ChildProcess::Options options;
        options.standardOutput = ChildProcess::Output::pipe;
        daemon_ = ChildProcess::spawn(
            "/usr/bin/dbus-daemon", {"--config-file=" + config.string(), "--nofork", "--print-address=1"}, options);
        if (daemon_) address_ = readLine(daemon_->standardOutput().get());
    }
    ~PrivateBus()
    {
        for (auto& standIn : standIns_) standIn.terminate(5.0);
        if (daemon_) daemon_->terminate(5.0);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !address_.empty(); }
    const std::string& address() const { return address_; }

    // Starts a stand-in service (support/bus_stand_in.py) and waits until it has its name. Its
    // standard output stays readable through the returned child.
    ChildProcess* startStandIn(const std::vector<std::string>& arguments)
    {
        ChildProcess::Options options;
        options.standardOutput = ChildProcess::Output::pipe;
        std::vector<std::string> args{
            (sourceDir() / "tests/platform/linux/support/bus_stand_in.py").string(), address_};
        args.insert(args.end(), arguments.begin(), arguments.end());
        auto child = ChildProcess::spawn("/usr/bin/python3", args, options);
        if (!child) return nullptr;
        if (readLine(child->standardOutput().get()) != "ready") return nullptr;
        standIns_.push_back(std::move(*child));
        return &standIns_.back();
    }

private:
    TempDir folder_;
    std::optional<ChildProcess> daemon_;
    std::string address_;
    std::deque<ChildProcess> standIns_;
};

} // namespace tovaro::test
