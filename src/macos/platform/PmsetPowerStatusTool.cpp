/*
 * Reads accessory power status by running the tool with "-g accps" on a serial worker queue.
 * queryAccessoryPower queues a task that spawns the child, reads its standard output to the end
 * and reports that text. It reports nothing when the spawn fails or the exit is abnormal. The
 * destructor sets stopping_, so tasks that start afterwards complete with nothing instead of
 * spawning.
 */
#include "macos/platform/PmsetPowerStatusTool.h"

#include "core/ChildProcess.h"

#include <unistd.h>

#include <cerrno>

namespace tovaro {

PmsetPowerStatusTool::PmsetPowerStatusTool(std::string executable)
    : executable_(std::move(executable))
{
}

PmsetPowerStatusTool::~PmsetPowerStatusTool()
{
    stopping_.store(true);
}

void PmsetPowerStatusTool::queryAccessoryPower(Completion completion)
{
    worker_.async([this, completion = std::move(completion)] {
        if (stopping_.load()) {
            if (completion) completion(std::nullopt);
            return;
        }
        auto output = run();
        if (completion) completion(std::move(output));
    });
}

std::optional<std::string> PmsetPowerStatusTool::run() const
{
    ChildProcess::Options options;
    options.standardOutput = ChildProcess::Output::pipe;
    auto child = ChildProcess::spawn(executable_, {"-g", "accps"}, options);
    if (!child) return std::nullopt;

    std::string output;
    char buffer[4096];
    int fd = child->standardOutput().get();
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    auto exit = child->wait();
    if (!exit.exited || exit.status != 0) return std::nullopt;
    return output;
}

} // namespace tovaro
