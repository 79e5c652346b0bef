// The power-status tool as a real child process, answered on the tool's worker thread.
#include "macos/platform/PmsetPowerStatusTool.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>

using tovaro::PmsetPowerStatusTool;

namespace {

// Fixture that owns a temporary directory. writeTool writes an executable sh script named pmset
// there and returns its path; query waits for one answer from the tool.
class PmsetPowerStatusToolTest : public ::testing::Test {
protected:
    std::string writeTool(const std::string& body)
    {
        auto path = dir / "pmset";
        {
            std::ofstream out(path, std::ios::binary);
            // The inner scope closes the stream before chmod, so the script is complete by the
            // time it becomes executable.
            out << "#!/bin/sh\n" << body << "\n";
        }
        ::chmod(path.c_str(), 0755);
        return path.string();
    }

    static std::optional<std::string> query(PmsetPowerStatusTool& tool)
    {
        // The promise sits behind a shared_ptr so that the lambda holds a copyable handle, and the
        // promise outlives this frame if the answer comes after the wait has given up.
        auto answer = std::make_shared<std::promise<std::optional<std::string>>>();
        auto future = answer->get_future();
        tool.queryAccessoryPower([answer](std::optional<std::string> output) { answer->set_value(std::move(output)); });
        // The wait is bounded, so a tool that never answers fails the test instead of hanging it.
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "no answer";
            return std::nullopt;
        }
        return future.get();
    }

    tovaro::test::TempDir dir;
};

} // namespace

TEST_F(PmsetPowerStatusToolTest, ReturnsStandardOutputOfASuccessfulRunOnly)
{
    PmsetPowerStatusTool tool(writeTool("echo \"args:$1 $2\"\n"
                                        "echo ' -Chromecast Remote (id=1)\t85%; discharging'\n"
                                        "echo 'not in the output' >&2"));
    // The first line shows the tool was run with "-g accps"; the stderr text is absent from the
    // result.
    EXPECT_EQ(query(tool), "args:-g accps\n -Chromecast Remote (id=1)\t85%; discharging\n");

    // A nonzero exit gives no output at all, even though "partial" was printed.
    PmsetPowerStatusTool failing(writeTool("echo 'partial'; exit 1"));
    EXPECT_EQ(query(failing), std::nullopt);

    PmsetPowerStatusTool missing((dir / "no-such-tool").string());
    EXPECT_EQ(query(missing), std::nullopt);
    EXPECT_STREQ(PmsetPowerStatusTool::defaultExecutable, "/usr/bin/pmset");
}

TEST_F(PmsetPowerStatusToolTest, QueriesRunOneAfterAnotherAndDestructionWaitsForTheRunningOne)
{
    auto tool = std::make_unique<PmsetPowerStatusTool>(writeTool("echo 42%"));
    std::atomic<int> answers{0};
    for (int i = 0; i < 4; ++i) {
        tool->queryAccessoryPower([&](std::optional<std::string> output) {
            // A query either ran and yields "42%\n" or was ended by destruction with no output;
            // both are accepted.
            EXPECT_TRUE(!output || *output == "42%\n");
            ++answers;
        });
    }
    tool.reset(); // every query completes, started ones with their output, later ones with absent
    EXPECT_EQ(answers.load(), 4);
}
