/*
 * Runs a shell command with administrator rights by wrapping it in an AppleScript and spawning the
 * tool with "-e" and that script. run builds the script on the caller's thread and starts a worker
 * thread, which it records in workers_ under lock_. The worker spawns the child, drains its
 * standard error, waits for its exit and posts the outcome to the main queue. The worker uses
 * queue_ and toolPath_ through this, which the destructor keeps valid by joining every worker.
 */
#include "macos/platform/OsascriptPrivilegedShell.h"

#include "core/ChildProcess.h"
#include "core/Text.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tovaro {

namespace {

std::string readToEnd(int fd)
{
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    return out;
}

// Invalid UTF-8 becomes U+FFFD, as the platform's lossy decoding does.
std::string lossyUTF8(const std::string& bytes)
{
    return text::fromUTF16(text::toUTF16(bytes));
}

} // namespace

OsascriptPrivilegedShell::OsascriptPrivilegedShell(MainQueue& queue, std::string toolPath)
    : queue_(queue)
    , toolPath_(std::move(toolPath))
{
}

OsascriptPrivilegedShell::~OsascriptPrivilegedShell()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard guard(lock_);
        // The list is taken under the lock and joined outside it, so lock_ is not held while
        // waiting for children.
        workers.swap(workers_);
    }
    for (auto& worker : workers) {
        if (worker.joinable()) worker.join();
    }
}

std::string OsascriptPrivilegedShell::appleScriptEscaped(std::string_view command)
{
    std::string out;
    out.reserve(command.size());
    for (char c : command) {
        // Backslashes are doubled as they come and quotes get one backslash, so a command
        // containing \" becomes \\\" and cannot end the AppleScript string early.
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else {
            out += c;
        }
    }
    return out;
}

std::string OsascriptPrivilegedShell::script(std::string_view command)
{
    return "do shell script \"" + appleScriptEscaped(command) + "\" with administrator privileges";
}

void OsascriptPrivilegedShell::run(const std::string& command, Completion completion)
{
    std::thread worker([this, scriptText = script(command), completion = std::move(completion)]() mutable {
        ChildProcess::Options options;
        options.standardOutput = ChildProcess::Output::null;
        options.standardError = ChildProcess::Output::pipe;
        int error = 0;
        auto child = ChildProcess::spawn(toolPath_, {"-e", scriptText}, options, &error);
        if (!child) {
            std::string message = std::strerror(error);
            queue_.post([completion = std::move(completion), message] {
                if (completion) completion(false, message);
            });
            return;
        }
        // Standard error is drained before wait(), so a child that writes more than the pipe holds
        // is not stuck while the parent waits for it.
        const std::string errorOutput = readToEnd(child->standardError().get());
        const auto exit = child->wait();
        // A child ended by a signal, or one exiting non-zero, counts as failure.
        const bool success = exit.exited && exit.status == 0;
        std::string message = text::trimmed(lossyUTF8(errorOutput));
        queue_.post([completion = std::move(completion), success, message = std::move(message)] {
            if (completion) completion(success, message);
        });
    });
    std::lock_guard guard(lock_);
    workers_.push_back(std::move(worker));
}

} // namespace tovaro
