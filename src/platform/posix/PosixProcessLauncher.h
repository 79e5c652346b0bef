#pragma once

#include "core/SerialQueue.h"
#include "platform/ProcessLauncher.h"

#include <string>
#include <vector>

namespace tovaro {

// The shell that runs the user's shell commands: zsh where it is installed (as on the product's
// home platform), otherwise the user's login shell from the password database (empty: none that
// can be executed), otherwise sh. Every one of them is started with "-lc" and the command.
std::string commandShell(bool zshExists, const std::string& loginShell);

// The user's login shell from the password database when it is an absolute path to an
// executable file; empty otherwise.
std::string usableLoginShell();

// Starts detached children on a worker queue of its own, so the caller never waits for a fork.
class PosixProcessLauncher final : public ProcessLauncher {
public:
    PosixProcessLauncher();

    void run(const std::string& path, const std::vector<std::string>& arguments) override;
    void runShellCommand(const std::string& command) override;

    // The shell chosen at construction.
    const std::string& shell() const { return shell_; }

private:
    std::string shell_;
    SerialQueue queue_{"tovaro.process-launcher"};
};

} // namespace tovaro
