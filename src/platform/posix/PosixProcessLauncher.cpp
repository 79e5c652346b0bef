/*
 * Chooses, once at construction, the shell that runs the user's shell commands, and starts
 * programs as detached children on the launcher's own serial queue, so callers never wait for a
 * fork.
 */
#include "platform/posix/PosixProcessLauncher.h"

#include "core/ChildProcess.h"

#include <pwd.h>
#include <unistd.h>

namespace tovaro {

namespace {
constexpr const char* zshPath = "/bin/zsh";
constexpr const char* fallbackShell = "/bin/sh";

bool isExecutableFile(const std::string& path)
{
    return ::access(path.c_str(), X_OK) == 0;
}
} // namespace

// Zsh wins whenever it exists; otherwise only an absolute login shell is used. For example, no zsh
// and "/bin/bash" gives "/bin/bash", while "bash" or an empty string gives "/bin/sh".
std::string commandShell(bool zshExists, const std::string& loginShell)
{
    if (zshExists) return zshPath;
    if (!loginShell.empty() && loginShell.front() == '/') return loginShell;
    return fallbackShell;
}

std::string usableLoginShell()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system sets no limit, so a 16384-byte buffer is used instead.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A lookup error, a missing entry for the user or a missing shell field all give an empty
    // string.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_shell)
        return {};
    std::string shell = found->pw_shell;
    if (shell.empty() || shell.front() != '/' || !isExecutableFile(shell)) return {};
    return shell;
}

PosixProcessLauncher::PosixProcessLauncher()
    : shell_(commandShell(isExecutableFile(zshPath), usableLoginShell()))
{
}

void PosixProcessLauncher::run(const std::string& path, const std::vector<std::string>& arguments)
{
    // Path and arguments are captured by value because the job runs later on the queue, after the
    // caller's references may be gone.
    queue_.async([path, arguments] {
        // Fire and forget: a program that cannot be started is deliberately ignored.
        (void)launchDetached(path, arguments);
    });
}

void PosixProcessLauncher::runShellCommand(const std::string& command)
{
    // "-l" makes it a login shell, so the user's profile is read first, and "-c" runs the command
    // text.
    run(shell_, {"-lc", command});
}

} // namespace tovaro
