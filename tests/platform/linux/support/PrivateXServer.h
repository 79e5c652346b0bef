#pragma once

#include "core/ChildProcess.h"
#include "core/FileDescriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

namespace tovaro::test {

// An X server of the test's own: Xvfb on a display number it picks itself (-displayfd), with no
// TCP listener and key repeat off (nothing may depend on how long a test keeps a key down). The
// display name goes to the code under test explicitly; DISPLAY is never set. The destructor
// stops the server by its process id.
class PrivateXServer {
public:
    static constexpr int width = 1280;
    static constexpr int height = 1024;

    PrivateXServer()
    {
        int fds[2];
        if (::pipe(fds) != 0) {
            error_ = "pipe failed";
            return;
        }
        FileDescriptor readEnd(fds[0]);
        FileDescriptor writeEnd(fds[1]);
        ::fcntl(readEnd.get(), F_SETFD, FD_CLOEXEC);
        int spawnError = 0;
        server_ = ChildProcess::spawn("/usr/bin/Xvfb",
            {"-displayfd", std::to_string(writeEnd.get()), "-screen", "0",
                std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset",
                "-ardelay", "3600000"},
            ChildProcess::Options{}, &spawnError);
        writeEnd.reset();
        if (!server_) {
            error_ = "cannot start /usr/bin/Xvfb (install the xvfb package): errno " + std::to_string(spawnError);
            return;
        }
        // The server writes its display number once it accepts clients; it may take a while on
        // a loaded machine, and a server that fails closes the pipe.
        std::string number;
        for (;;) {
            pollfd ready{readEnd.get(), POLLIN, 0};
            const int n = ::poll(&ready, 1, 30000);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error_ = "Xvfb did not report its display";
                return;
            }
            char c = 0;
            const ssize_t got = ::read(readEnd.get(), &c, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                error_ = "Xvfb ended before it reported its display";
                return;
            }
            if (c == '\n') break;
            number += c;
        }
        display_ = ":" + number;
    }

    ~PrivateXServer()
    {
        if (server_) server_->terminate(5.0);
    }

    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool isRunning() const { return !display_.empty(); }
    // ":N"
    const std::string& display() const { return display_; }
    // Why the server is not running.
    const std::string& error() const { return error_; }

private:
    std::optional<ChildProcess> server_;
    std::string display_;
    std::string error_;
};

} // namespace tovaro::test
