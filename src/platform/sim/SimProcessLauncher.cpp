/*
 * Appends each launch under the mutex; a shell command is recorded as the shell with -lc and the
 * command, and launches() returns a copy taken under the lock.
 */
#include "platform/sim/SimProcessLauncher.h"

namespace tovaro {

void SimProcessLauncher::run(const std::string& path, const std::vector<std::string>& arguments)
{
    std::lock_guard lock(mutex_);
    launches_.push_back(Launch{path, arguments});
}

void SimProcessLauncher::runShellCommand(const std::string& command)
{
    run(shell_, {"-lc", command});
}

std::vector<SimProcessLauncher::Launch> SimProcessLauncher::launches() const
{
    std::lock_guard lock(mutex_);
    return launches_;
}

} // namespace tovaro
