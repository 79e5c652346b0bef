/*
 * Runs shell commands as administrator through pkexec, one worker thread per call. Each worker
 * spawns the tool with "/bin/sh" "-c" and the command, reads the child's standard error until it
 * closes, waits for the exit and posts the completion with success and a trimmed message to the
 * main queue. Exit status 126 gets the cancel code appended to the message. The destructor joins
 * every worker started so far, so completions already posted may still run on the queue
 * afterwards.
 */
#include "platform/linux/PkexecPrivilegedShell.h"

#include "core/ChildProcess.h"
#include "core/Text.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tovaro {

namespace {

// How the port reports a cancelled password prompt.
constexpr const char* cancelledCode = " (-128)";

// Appends until read returns 0 (the writer closed) or fails with anything but EINTR; a read error
// ends quietly with the text gathered so far.
std::string readToEnd(int fd)
{
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            out.append(buffer, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return out;
}

} // namespace

PkexecPrivilegedShell::PkexecPrivilegedShell(MainQueue& queue, std::string toolPath)
    : queue_(queue)
    , toolPath_(std::move(toolPath))
{
}

PkexecPrivilegedShell::~PkexecPrivilegedShell()
{
    // Swapped out under the lock, then joined without it, so the lock is not held for as long as a
    // child runs.
    std::vector<std::thread> workers;
    {
        std::lock_guard guard(lock_);
        workers.swap(workers_);
    }
    for (auto& worker : workers)
        if (worker.joinable()) worker.join();
}

std::vector<std::string> PkexecPrivilegedShell::arguments(const std::string& command)
{
    return {"/bin/sh", "-c", command};
}

void PkexecPrivilegedShell::run(const std::string& command, Completion completion)
{
    // Captures this, so the object must outlive the worker; the destructor's join keeps that. The
    // completion is moved in and only ever invoked on the main queue.
    std::thread worker([this, args = arguments(command), completion = std::move(completion)]() mutable {
        ChildProcess::Options options;
        options.standardOutput = ChildProcess::Output::null;
        options.standardError = ChildProcess::Output::pipe;
        int error = 0;
        // On failure spawn gives no child and sets error, which becomes the message through
        // strerror.
        auto child = ChildProcess::spawn(toolPath_, args, options, &error);
        if (!child) {
            std::string message = std::strerror(error);
            queue_.post([completion = std::move(completion), message] {
                if (completion) completion(false, message);
            });
            return;
        }
        // Standard error is read to its end before waiting, so a child that writes a lot cannot
        // block on a full pipe while this thread waits for it.
        const std::string errorOutput = readToEnd(child->standardError().get());
        const auto exit = child->wait();
        // A child killed by a signal has not exited and counts as a failure.
        const bool success = exit.exited && exit.status == 0;
        std::string message = text::trimmed(text::replacingInvalidUTF8(errorOutput));
        // Status 126 from pkexec means the dialog was dismissed; the appended code lets callers
        // tell a cancel from other failures.
        if (exit.exited && exit.status == dismissedStatus) message += cancelledCode;
        queue_.post([completion = std::move(completion), success, message = std::move(message)] {
            if (completion) completion(success, message);
        });
    });
    // The list is guarded because the destructor swaps it out; a worker may already be running
    // when it is stored here.
    std::lock_guard guard(lock_);
    workers_.push_back(std::move(worker));
}

} // namespace tovaro
