#pragma once

#include "core/ChildProcess.h"
#include "core/Files.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>

#include <poll.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/support/PrivateBus.h"
#include "platform/linux/support/PrivateXServer.h"

namespace tovaro::test {

// The `tovaro` program of this build.
inline std::string tovaroProgram()
{
    return std::string(TOVARO_BINARY_DIR) + "/tovaro";
}

// Where one run of the real program lives: an X server and a D-Bus daemon of the test's own
// (standing in for the session and the system bus, so nothing reaches the person's desktop or
// the machine's services), and a home with its XDG folders in a temporary folder. The program
// gets exactly these variables and no others.
struct RunPlace {
    TempDir dir;
    PrivateXServer x;
    PrivateBus bus;

    bool isReady() const { return x.isRunning() && bus.isRunning(); }

    std::vector<std::string> environment() const
    {
        for (const char* folder : {"home", "config", "data", "cache", "runtime"})
            std::filesystem::create_directories(dir / folder);
        ::chmod((dir / "runtime").c_str(), 0700);
        return {"PATH=/usr/bin:/bin", "HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=" + (dir / "config").string(),
            "XDG_DATA_HOME=" + (dir / "data").string(), "XDG_CACHE_HOME=" + (dir / "cache").string(),
            "XDG_RUNTIME_DIR=" + (dir / "runtime").string(), "XDG_SESSION_TYPE=x11", "DISPLAY=" + x.display(),
            "DBUS_SESSION_BUS_ADDRESS=" + bus.address(), "DBUS_SYSTEM_BUS_ADDRESS=" + bus.address(),
            "QT_QPA_PLATFORM=xcb", "QT_ACCESSIBILITY=0", "LANG=C.UTF-8"};
    }
};

// A descriptor that becomes readable every `interval` seconds: given to RunProcess::waitUntil, it
// has the condition looked at again although the program says nothing (state kept elsewhere: a
// file, a sound server). Ticks that were not read are merged.
class Ticker {
public:
    explicit Ticker(double interval = 0.1)
        : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK))
    {
        const long nanoseconds = static_cast<long>(interval * 1e9);
        const itimerspec every{{nanoseconds / 1'000'000'000, nanoseconds % 1'000'000'000},
            {nanoseconds / 1'000'000'000, nanoseconds % 1'000'000'000}};
        ::timerfd_settime(fd_.get(), 0, &every, nullptr);
    }
    int fd() const { return fd_.get(); }
    void take()
    {
        uint64_t expirations = 0;
        [[maybe_unused]] const auto got = ::read(fd_.get(), &expirations, sizeof expirations);
    }

private:
    FileDescriptor fd_;
};

// One run of `tovaro` with `arguments` in `place`; its standard error is kept.
class RunProcess {
public:
    // `extraEnvironment` adds variables ("NAME=value") to the place's, e.g. a sound server's.
    RunProcess(const RunPlace& place, const std::vector<std::string>& arguments,
        const std::vector<std::string>& extraEnvironment = {})
    {
        std::vector<std::string> all{"-i"};
        for (const std::string& variable : place.environment()) all.push_back(variable);
        for (const std::string& variable : extraEnvironment) all.push_back(variable);
        all.push_back(tovaroProgram());
        all.insert(all.end(), arguments.begin(), arguments.end());
        ChildProcess::Options options;
        options.standardError = ChildProcess::Output::pipe;
        child_ = ChildProcess::spawn("/usr/bin/env", all, options);
    }

    bool isStarted() const { return child_.has_value(); }
    ChildProcess& child() { return *child_; }
    const std::string& standardError() const { return err_; }

    // Waits until the program ends (its standard error closes) or `timeoutSeconds` pass, calling
    // `onReadable` whenever `watchedFd` has something to read meanwhile. Returns how it ended, or
    // nothing on time-out.
    std::optional<ChildProcess::Exit> waitForEnd(
        double timeoutSeconds, int watchedFd = -1, const std::function<void()>& onReadable = {})
    {
        if (!child_) return std::nullopt;
        waitUntil([] { return false; }, timeoutSeconds, watchedFd, onReadable);
        if (!closed_) return std::nullopt;
        return child_->wait();
    }

    // Waits until `condition` holds (checked after each wake-up), the program ends or the time
    // is up; returns whether the condition held.
    bool waitUntil(const std::function<bool()>& condition, double timeoutSeconds, int watchedFd = -1,
        const std::function<void()>& onReadable = {})
    {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (!condition()) {
            if (closed_) return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd fds[2] = {{child_->standardError().get(), POLLIN, 0}, {watchedFd, POLLIN, 0}};
            const int n = ::poll(fds, watchedFd >= 0 ? 2 : 1, static_cast<int>(left));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) continue;
            if (fds[0].revents) readError();
            if (watchedFd >= 0 && fds[1].revents && onReadable) onReadable();
        }
        return true;
    }

private:
    void readError()
    {
        char buffer[4096];
        const ssize_t got = ::read(child_->standardError().get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) return;
        if (got <= 0) {
            closed_ = true;
            return;
        }
        err_.append(buffer, static_cast<size_t>(got));
    }

    std::optional<ChildProcess> child_;
    std::string err_;
    bool closed_ = false;
};

// The lines of a transcript file.
inline std::vector<nlohmann::json> readTranscript(const std::filesystem::path& file)
{
    std::vector<nlohmann::json> lines;
    std::istringstream in(files::read(file).value_or(""));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

} // namespace tovaro::test
