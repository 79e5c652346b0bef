#pragma once

#include "core/SerialQueue.h"
#include "platform/PowerStatusTool.h"

#include <atomic>
#include <string>

namespace tovaro {

// Runs the real power-status tool ("/usr/bin/pmset -g accps", no shell) on a worker queue of its
// own: standard output to a pipe read to its end, standard error to the null device. Queries
// run one after another. Destroying the object waits for a query that runs; queries that have
// not started yet complete with absent.
class PmsetPowerStatusTool final : public PowerStatusTool {
public:
    static constexpr const char* defaultExecutable = "/usr/bin/pmset";

    explicit PmsetPowerStatusTool(std::string executable = defaultExecutable);
    ~PmsetPowerStatusTool() override;

    void queryAccessoryPower(Completion completion) override;

    const std::string& executable() const { return executable_; }

private:
    std::optional<std::string> run() const;

    std::string executable_;
    std::atomic<bool> stopping_{false};
    SerialQueue worker_{"pmset"}; // last: its worker stops before the fields above go away
};

} // namespace tovaro
