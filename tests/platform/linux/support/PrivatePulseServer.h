#pragma once

#include "core/ChildProcess.h"
#include "core/FileDescriptor.h"
#include "core/Files.h"

#include "support/TempDir.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovaro::test {

// A PulseAudio server of the test's own: a temporary folder is its HOME and XDG_RUNTIME_DIR,
// its only socket is `native` inside, and it runs with an empty environment apart from those
// (no session bus, no display), from a configuration file of the test's:
// `pulseaudio -n --daemonize=no --exit-idle-time=-1 -F FILE`. The code under test gets the
// address explicitly; PULSE_SERVER is never set in this process. stop() and the destructor end
// the server by its process id. It can be killed and started again on the same address.
class PrivatePulseServer {
public:
    // Stand-ins for a desktop's devices: speakers (a null sink) and a microphone (a null source).
    static constexpr const char* standardDevices
        = "load-module module-null-sink sink_name=speakers sink_properties=device.description=Speakers\n"
          "load-module module-null-source source_name=desk_mic description=\"Desk Microphone\"\n";

    explicit PrivatePulseServer(std::string devices = standardDevices)
        : devices_(std::move(devices))
    {
        start();
    }
    ~PrivatePulseServer() { stop(); }
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    // Starts the server (again) and waits for its socket; false with error() when it did not come.
    bool start() { return startWith(configuration()); }
    // Starts the server with the given configuration file instead.
    bool startWith(const std::filesystem::path& file)
    {
        stop();
        std::error_code ignored;
        std::filesystem::remove(socket(), ignored);
        int spawnError = 0;
        server_ = ChildProcess::spawn("/usr/bin/env",
            {"-i", "HOME=" + dir_.path().string(), "XDG_RUNTIME_DIR=" + dir_.path().string(), "PATH=/usr/bin:/bin",
                "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-F", file.string()},
            ChildProcess::Options{}, &spawnError);
        if (!server_) {
            error_ = "cannot start pulseaudio (install the pulseaudio package): errno " + std::to_string(spawnError);
            return false;
        }
        if (!waitForSocket()) {
            error_ = "pulseaudio did not open its socket";
            stop();
            return false;
        }
        error_.clear();
        return true;
    }
    // Ends the server by its pid (SIGTERM, then SIGKILL).
    void stop()
    {
        if (server_) server_->terminate(5.0);
        server_.reset();
    }
    // Ends it at once, as a crash would.
    void kill()
    {
        if (!server_) return;
        server_->signal(SIGKILL);
        server_->wait();
        server_.reset();
    }

    bool isRunning() const { return server_.has_value(); }
    const std::string& error() const { return error_; }
    std::string address() const { return "unix:" + socket().string(); }
    const std::filesystem::path& folder() const { return dir_.path(); }
    std::filesystem::path socket() const { return dir_ / "native"; }

    // The configuration file: the socket, then the devices.
    std::filesystem::path configuration() const
    {
        const auto file = dir_ / "server.pa";
        files::writeAtomically(file, socketLine() + devices_);
        return file;
    }
    std::string socketLine() const
    {
        return "load-module module-native-protocol-unix socket=" + socket().string() + " auth-anonymous=1\n";
    }

    // Runs pactl against this server; its standard output, or nullopt when it failed.
    std::optional<std::string> pactl(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> all{
            "-i", "PULSE_SERVER=" + address(), "HOME=" + dir_.path().string(), "PATH=/usr/bin:/bin", "pactl"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        ChildProcess::Options options;
        options.standardOutput = ChildProcess::Output::pipe;
        auto child = ChildProcess::spawn("/usr/bin/env", all, options);
        if (!child) return std::nullopt;
        std::string out;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(child->standardOutput().get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            out.append(buffer, size_t(n));
        }
        const auto exit = child->wait();
        if (!exit.exited || exit.status != 0) return std::nullopt;
        return out;
    }

private:
    // Waits on inotify for the socket to appear (bounded), while the server lives.
    bool waitForSocket()
    {
        FileDescriptor watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
        if (watch.get() < 0) return false;
        ::inotify_add_watch(watch.get(), dir_.path().c_str(), IN_CREATE | IN_MOVED_TO);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::error_code ignored;
            if (std::filesystem::exists(socket(), ignored)) return true;
            if (server_->poll()) return false;
            pollfd ready{watch.get(), POLLIN, 0};
            if (::poll(&ready, 1, 200) > 0) {
                char events[4096];
                while (::read(watch.get(), events, sizeof events) > 0) { }
            }
        }
        return false;
    }

    std::string devices_;
    TempDir dir_;
    std::optional<ChildProcess> server_;
    std::string error_;
};

} // namespace tovaro::test
