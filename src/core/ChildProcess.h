#pragma once

#include "core/FileDescriptor.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tovaro {

// A child process started with an explicit argument list (no shell in between), owned by this
// object: the destructor kills a child that still runs and reaps it, so no error path leaves a
// zombie or an orphan behind.
class ChildProcess {
public:
    enum class Output { null, pipe };
    struct Options {
        Output standardOutput = Output::null;
        Output standardError = Output::null;
        // Start the child in a process group of its own so signals can reach its descendants too.
        bool ownProcessGroup = true;
    };
    struct Exit {
        bool exited = false;  // normal exit with `status`
        int status = 0;       // exit status, or the signal number when !exited
    };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `path` with `arguments` (argv[1...]; argv[0] is `path`). On failure returns nullopt
    // and sets `error` to the errno of the failing step.
    static std::optional<ChildProcess> spawn(const std::string& path, const std::vector<std::string>& arguments,
                                             const Options& options, int* error = nullptr);

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0 && !exit_; }
    // Read ends of the pipes (when requested). Readers may take them with release().
    FileDescriptor& standardOutput() { return stdout_; }
    FileDescriptor& standardError() { return stderr_; }

    // Waits for the child to end and returns how it ended.
    Exit wait();
    // Non-blocking: how the child ended, if it has.
    std::optional<Exit> poll();
    // Sends `signal` to the child (and its group when it has its own).
    void signal(int signal);
    // SIGTERM, then SIGKILL if it has not ended after `graceSeconds`; reaps it.
    Exit terminate(double graceSeconds = 0.5);

private:
    pid_t pid_ = -1;
    bool ownGroup_ = false;
    std::optional<Exit> exit_;
    FileDescriptor stdout_;
    FileDescriptor stderr_;
};

// Starts a program and does not wait for it ("fire and forget"): the child is detached from
// this process (reaped by a short-lived intermediate), its standard input, output and error are
// the null device. Returns false, with `error` set, when the program could not be started.
bool launchDetached(const std::string& path, const std::vector<std::string>& arguments, int* error = nullptr);

} // namespace tovaro
