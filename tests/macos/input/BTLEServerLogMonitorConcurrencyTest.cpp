// The log channel against real child processes: small shell scripts stand in for the
// unified-log tool. Waits are on conditions (tasks arriving on the main queue) with generous
// time limits; the 2-second restart runs in virtual time.
#include "macos/input/BTLEServerLogMonitor.h"

#include "support/TempDir.h"
#include "support/WaitableManualQueue.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tovaro;

namespace {

// One onUsageEvent call. Defaulted equality lets the tests compare whole expected sequences
// written as initialiser lists.
struct UsageEvent {
    uint16_t usage;
    int64_t reportID;
    std::vector<uint8_t> bytes;
    bool operator==(const UsageEvent&) const = default;
};

// True while a process with this id exists (a zombie counts: it has not been reaped).
bool processExists(int pid)
{
    // Signal 0 tests for existence without sending anything; EPERM means the process exists but
    // may not be signalled.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

size_t threadCount()
{
    size_t count = 0;
    // Each entry in the task directory is one thread of this process.
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file. A missing file yields an empty string, so runs() is 0 before the
    // tool's first run.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LogStreamProcessTest : public ::testing::Test {
protected:
    // Writes the stand-in for the log tool: a shell script with `body`, which can tell its runs
    // apart through the number in "$DIR/runs".
    void writeTool(const std::string& body)
    {
        // The script counts its own runs in a file next to it: a missing file counts as 0, and it
        // stores n+1 and keeps it in the shell variable n for body to test.
        std::string script = "#!/bin/sh\n"
                             "DIR='"
            + dir.path().string()
            + "'\n"
              "n=$(cat \"$DIR/runs\" 2>/dev/null || echo 0); n=$((n + 1)); echo $n > \"$DIR/runs\"\n"
            + body + "\n";
        {
            // The inner scope closes the stream before chmod, so the file is complete by the time
            // it is made executable and run.
            std::ofstream out(tool(), std::ios::binary);
            out << script;
        }
        ::chmod(tool().c_str(), 0755);
    }
    std::filesystem::path tool() const { return dir / "log"; }
    int runs() const { return std::atoi(readFile(dir / "runs").c_str()); }

    void makeMonitor()
    {
        // Each callback appends to a fixture vector. They run only when the test drains the main
        // queue, and the assertions read the vectors there.
        monitor = std::make_unique<BTLEServerLogMonitor>(main, tool().string());
        monitor->onUsageEvent = [this](uint16_t usage, int64_t reportID, const std::vector<uint8_t>& bytes) {
            events.push_back({usage, reportID, bytes});
        };
        monitor->onRedactedPacket = [this](int64_t reportID) { redacted.push_back(reportID); };
        monitor->onRunningChanged = [this](bool running) { runningChanges.push_back(running); };
        monitor->onError = [this](const std::string& message) { errors.push_back(message); };
    }

    test::TempDir dir;
    test::WaitableManualQueue main;
    std::unique_ptr<BTLEServerLogMonitor> monitor;
    std::vector<UsageEvent> events;
    std::vector<int64_t> redacted;
    std::vector<bool> runningChanges;
    std::vector<std::string> errors;
};

} // namespace

TEST_F(LogStreamProcessTest, RunsTheToolWithItsArgumentsAndParsesLinesSplitAcrossWrites)
{
    // The first report is split across two writes 0.2 s apart and ends in CRLF; the second is
    // redacted. exec sleep keeps the process alive until it is stopped.
    writeTool("printf '%s\\n' \"$@\" > \"$DIR/arguments\"\n"
              "printf 'x Updated input report for ID #2: <e9'\n"
              "sleep 0.2\n"
              "printf ' 00>\\r\\nx Updated input report for ID #1: <private>\\n'\n"
              "exec sleep 30");
    makeMonitor();
    monitor->start();
    ASSERT_TRUE(main.runUntil([&] { return !events.empty() && !redacted.empty(); }));
    EXPECT_EQ(events, (std::vector<UsageEvent>{{0x00E9, 2, {0xE9, 0x00}}}));
    EXPECT_EQ(redacted, std::vector<int64_t>{1});
    EXPECT_EQ(runningChanges, std::vector<bool>{true});
    EXPECT_TRUE(errors.empty());

    std::string expected;
    for (auto& argument : BTLEServerLogMonitor::arguments()) expected += argument + "\n";
    // printf '%s\n' "$@" writes one argument per line, so a match shows the multi-line predicate
    // arrived as a single argument.
    EXPECT_EQ(readFile(dir / "arguments"), expected) << "each argument arrives as one, untouched by a shell";

    auto pid = monitor->childProcessID();
    ASSERT_TRUE(pid);
    monitor->stop();
    // stop() clears the child id itself, before any queued task runs; the false running change
    // arrives only through the queue.
    EXPECT_EQ(monitor->childProcessID(), std::nullopt);
    ASSERT_TRUE(main.runUntil([&] { return runningChanges.size() == 2; }));
    EXPECT_EQ(runningChanges, (std::vector<bool>{true, false}));
    monitor.reset();
    // Checked after destruction. A zombie still counts as existing, so the monitor must have
    // reaped the child, not merely signalled it.
    EXPECT_FALSE(processExists(*pid)) << "no child outlives the monitor";
}

TEST_F(LogStreamProcessTest, ErrorOutputOfOneWriteIsOneTrimmedMessageAndTheStreamGoesOn)
{
    // Three lines go to standard error in one write, with leading spaces and a trailing blank
    // line. They are expected as one message with the outer whitespace trimmed, and the child
    // keeps running.
    writeTool("printf '  first problem\\nsecond problem\\n\\n' >&2\n"
              "exec sleep 30");
    makeMonitor();
    monitor->start();
    ASSERT_TRUE(main.runUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<std::string>{"first problem\nsecond problem"});
    EXPECT_EQ(runningChanges, std::vector<bool>{true});
    EXPECT_TRUE(monitor->childProcessID().has_value());
}

TEST_F(LogStreamProcessTest, AnExitIsReportedAfterTheOutputAndTheToolRestartsTwoSecondsLater)
{
    // n is the run number from the script header: the first run prints one report and exits with
    // status 3, and later runs stay alive.
    writeTool("printf 'x Updated input report for ID #1: {length = 1, bytes = 0x03}\\n'\n"
              "[ \"$n\" -ge 2 ] && exec sleep 30\n"
              "exit 3");
    makeMonitor();
    monitor->start();
    ASSERT_TRUE(main.runUntil([&] { return !errors.empty(); }));
    // Checked as soon as the error arrives, so the report must already have been delivered before
    // the exit was reported.
    EXPECT_EQ(events, (std::vector<UsageEvent>{{0x0042, 1, {0x03}}})) << "the output came before the exit";
    EXPECT_EQ(runningChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(errors, std::vector<std::string>{"蓝牙日志流已退出 (3)"});
    EXPECT_EQ(monitor->childProcessID(), std::nullopt);

    // Virtual time: at 1.9 s nothing has relaunched, and the extra 0.1 s reaches the 2-second
    // delay and launches the second run.
    main.advance(1.9);
    EXPECT_EQ(runs(), 1);
    main.advance(0.1);
    // The second run prints the same report, hence two events and a third running change.
    ASSERT_TRUE(main.runUntil([&] { return runningChanges.size() == 3 && events.size() == 2; }));
    EXPECT_EQ(runs(), 2);
    EXPECT_EQ(runningChanges, (std::vector<bool>{true, false, true}));
}

TEST_F(LogStreamProcessTest, AToolKilledBySignalReportsTheSignalNumber)
{
    // $$ is the shell's own pid, so the script kills itself with signal 9, and the expected
    // message carries that number.
    writeTool("kill -KILL $$");
    makeMonitor();
    monitor->start();
    ASSERT_TRUE(main.runUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<std::string>{"蓝牙日志流已退出 (9)"});
}

TEST_F(LogStreamProcessTest, StopWhileARestartIsPendingLaunchesNothing)
{
    // A clean exit with status 0 still counts as an exit and schedules a restart.
    writeTool("exit 0");
    makeMonitor();
    monitor->start();
    ASSERT_TRUE(main.runUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<std::string>{"蓝牙日志流已退出 (0)"});
    monitor->stop();
    // Far past the 2-second delay; runs() staying at 1 shows that stop() cancelled the pending
    // restart.
    main.advance(10);
    main.runPending();
    EXPECT_EQ(runs(), 1);
    // Stopping a stream that waits for its restart still tells the owner it is not running.
    EXPECT_EQ(runningChanges, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(LogStreamProcessTest, ASecondStartReplacesTheFirstProcessAndNothingOfTheFirstReachesTheOwner)
{
    // The first run reports a press and exits at once; the second reports another and stays.
    writeTool("if [ \"$n\" -eq 1 ]; then\n"
              "  printf 'x Updated input report for ID #2: <e900>\\n'\n"
              "  exit 5\n"
              "fi\n"
              "printf 'x Updated input report for ID #1: <03>\\n'\n"
              "exec sleep 30");
    makeMonitor();
    monitor->start();
    // Everything the first run causes is queued for the owner but not yet delivered: it started
    // (1), reported a press (2), ended (3) and said so (4), and its restart was scheduled (5).
    ASSERT_TRUE(main.waitForPosted(5));
    // This second start has to make all five queued tasks of the first run stale: afterwards only
    // the second run's report and a single true change may appear.
    monitor->start();
    ASSERT_TRUE(main.runUntil([&] { return !events.empty(); }));
    main.advance(5); // the first run's restart is due now, had it survived
    main.runPending();
    EXPECT_EQ(events, (std::vector<UsageEvent>{{0x0042, 1, {0x03}}}));
    EXPECT_EQ(runningChanges, std::vector<bool>{true});
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(runs(), 2);
}

TEST_F(LogStreamProcessTest, RestartTerminatesTheRunningChild)
{
    writeTool("exec sleep 30");
    makeMonitor();
    monitor->start();
    // childProcessID is already set when start() returns, so it can be read without draining the
    // queue.
    auto first = monitor->childProcessID();
    ASSERT_TRUE(first);
    monitor->start();
    auto second = monitor->childProcessID();
    ASSERT_TRUE(second);
    // The second start launches a new process instead of keeping the first.
    EXPECT_NE(*first, *second);
    ASSERT_TRUE(main.runUntil([&] { return runningChanges.size() == 1; }));
    monitor.reset();
    // Both processes are gone after destruction: the second start ended the first instead of
    // leaving it behind.
    EXPECT_FALSE(processExists(*first));
    EXPECT_FALSE(processExists(*second));
}

TEST_F(LogStreamProcessTest, AChildThatIgnoresTerminationIsKilledAndNoThreadOutlivesTheMonitor)
{
    // Runtimes such as a thread sanitizer start a helper thread with the first thread created;
    // let that happen before counting.
    std::thread([] { }).join();
    auto threadsBefore = threadCount();
    // trap '' TERM makes the shell ignore SIGTERM, so the monitor cannot end this child with that
    // signal alone.
    writeTool("trap '' TERM\n"
              "printf 'x Updated input report for ID #1: <03>\\n'\n"
              "while :; do sleep 1; done");
    makeMonitor();
    monitor->start();
    ASSERT_TRUE(main.runUntil([&] { return !events.empty(); }));
    auto pid = monitor->childProcessID();
    ASSERT_TRUE(pid);
    monitor->stop();
    monitor.reset();
    EXPECT_FALSE(processExists(*pid));
    main.runPending();
    // Counted after the monitor is destroyed and the queue is drained, so every thread the monitor
    // started must have ended.
    EXPECT_EQ(threadCount(), threadsBefore);
}

TEST_F(LogStreamProcessTest, ALongLineWithoutEndFromTheChildIsSkippedAndTheStreamContinues)
{
    // Five million bytes without a line feed, far past lineLimit; the report after the newline
    // must still parse. The 60-second limit allows for pushing that volume through the pipe.
    writeTool("head -c 5000000 /dev/zero | tr '\\000' 'x'\n"
              "printf '\\nx Updated input report for ID #1: <03>\\n'\n"
              "exec sleep 30");
    makeMonitor();
    monitor->start();
    ASSERT_TRUE(main.runUntil([&] { return !events.empty(); }, 60));
    EXPECT_EQ(events, (std::vector<UsageEvent>{{0x0042, 1, {0x03}}}));
    // What stays buffered after the long line remains within the limit.
    EXPECT_LE(monitor->bufferedLineBytes(), BTLEServerLogMonitor::lineLimit);
}

TEST_F(LogStreamProcessTest, StartAndStopFromSeveralThreadsLeaveNoChildBehind)
{
    writeTool("printf 'x Updated input report for ID #1: <03>\\n'\n"
              "exec sleep 30");
    makeMonitor();
    std::mutex pidsMutex;
    std::vector<int> pids;
    std::vector<std::thread> threads;
    // Three threads race through five rounds each of start, target change and usage update,
    // stopping on odd rounds. Every child id any of them sees is recorded so all can be checked
    // after destruction.
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                monitor->start();
                if (auto pid = monitor->childProcessID()) {
                    std::lock_guard lock(pidsMutex);
                    pids.push_back(*pid);
                }
                // Two casings of one identifier, which the monitor stores upper-cased.
                monitor->setTargetDeviceUUID(t % 2 ? "aa-bb" : "AA-BB");
                monitor->updateActiveUsage(std::nullopt);
                if (i % 2) monitor->stop();
            }
        });
    }
    // The owner's side keeps delivering meanwhile.
    for (auto& thread : threads) thread.join();
    // A final start after the race shows the stream still delivers once the threads are done.
    monitor->start();
    ASSERT_TRUE(main.runUntil([&] { return !events.empty(); }));
    monitor.reset();
    main.runPending();
    // Every child any thread observed must be gone, including those replaced in the middle of the
    // race.
    for (int pid : pids) EXPECT_FALSE(processExists(pid)) << pid;
}
