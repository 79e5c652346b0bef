#pragma once

#include <string>
#include <vector>

namespace tovaro {

// Starts programs without waiting for them ("fire and forget"): no shell of ours in between,
// standard output and error on the null device, the exit status never looked at. A program that
// cannot be started is ignored. Safe from any thread; never blocks the caller on the child.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // Runs the executable at `path` with `arguments` (argv[1...]).
    virtual void run(const std::string& path, const std::vector<std::string>& arguments) = 0;
    // Runs a command line through the user's shell as a login shell ("-lc" command).
    virtual void runShellCommand(const std::string& command) = 0;
};

} // namespace tovaro
