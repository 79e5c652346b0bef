#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tovaro {

// The system's power-status command line tool, asked for its report on accessory power
// sources ("pmset -g accps"). The tool runs as a child process away from the main queue.
class PowerStatusTool {
public:
    // The tool's standard output as raw bytes, or absent when it could not be launched or did
    // not exit with status 0.
    using Completion = std::function<void(std::optional<std::string> output)>;

    virtual ~PowerStatusTool() = default;
    // Starts one query and returns at once. `completion` runs exactly once, on any thread
    // (the caller hops back to its own queue).
    virtual void queryAccessoryPower(Completion completion) = 0;
};

} // namespace tovaro
