#pragma once

#include "platform/ProcessLauncher.h"

#include <mutex>
#include <string>
#include <vector>

namespace tovaro {

// Records the programs the simulated machine was asked to start; starts nothing. Shell commands
// are recorded as the shell invocation they stand for. Thread-safe.
class SimProcessLauncher final : public ProcessLauncher {
public:
    struct Launch {
        std::string path;
        std::vector<std::string> arguments;
        bool operator==(const Launch&) const = default;
    };

    explicit SimProcessLauncher(std::string shell = "/bin/zsh")
        : shell_(std::move(shell))
    {
    }

    void run(const std::string& path, const std::vector<std::string>& arguments) override;
    void runShellCommand(const std::string& command) override;

    std::vector<Launch> launches() const;

private:
    std::string shell_;
    mutable std::mutex mutex_;
    std::vector<Launch> launches_;
};

} // namespace tovaro
