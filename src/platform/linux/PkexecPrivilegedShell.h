#pragma once

#include "core/MainQueue.h"
#include "platform/PrivilegedShell.h"

#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tovaro {

// The administrator shell of Linux desktops: polkit's pkexec runs "/bin/sh" "-c" <command> as
// root after its own authentication dialog. pkexec gets an argument list, never a text to
// interpret; the command itself is built by its callers from quoted words (ShellCommandLine).
// A dismissed dialog (pkexec's status 126) reports "(-128)" in its message, as the port asks of
// a cancelled prompt. The child runs on a worker thread of its own (standard output to the null
// device, standard error read to its end), and the completion is posted to the main queue.
//
// Threads: run() on the main queue; each run's worker only waits for its child and posts. The
// destructor waits for running children.
class PkexecPrivilegedShell final : public PrivilegedShell {
public:
    static constexpr std::string_view defaultToolPath = "/usr/bin/pkexec";
    static constexpr int dismissedStatus = 126;

    explicit PkexecPrivilegedShell(MainQueue& queue, std::string toolPath = std::string(defaultToolPath));
    ~PkexecPrivilegedShell() override;
    PkexecPrivilegedShell(const PkexecPrivilegedShell&) = delete;
    PkexecPrivilegedShell& operator=(const PkexecPrivilegedShell&) = delete;

    void run(const std::string& command, Completion completion) override;

    // The arguments pkexec is started with.
    static std::vector<std::string> arguments(const std::string& command);

private:
    MainQueue& queue_;
    std::string toolPath_;
    std::mutex lock_; // guards workers_
    std::vector<std::thread> workers_;
};

} // namespace tovaro
