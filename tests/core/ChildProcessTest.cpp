/*
 * Runs `ChildProcess` and `launchDetached` against real system programs. The tests cover literal
 * argument passing through a pipe, the errno reported for a missing program, and the destructor
 * killing and reaping a child that is still running.
 */
#include "core/ChildProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

using tovaro::ChildProcess;

namespace {
std::string readAll(int fd)
{
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    return out;
}
} // namespace

TEST(ChildProcess, PassesArgumentsWithoutAShell)
{
    ChildProcess::Options options;
    options.standardOutput = ChildProcess::Output::pipe;
    // `echo` printing "$HOME" and the backquotes unchanged shows that no shell expanded the
    // arguments.
    auto child = ChildProcess::spawn("/bin/echo", {"$HOME", "a b", "`x`"}, options);
    ASSERT_TRUE(child);
    EXPECT_EQ(readAll(child->standardOutput().get()), "$HOME a b `x`\n");
    auto exit = child->wait();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, 0);
}

TEST(ChildProcess, ReportsAMissingProgram)
{
    int error = 0;
    // A failed spawn returns an empty result and stores the errno value in `error`.
    auto child = ChildProcess::spawn("/nonexistent/program", {}, {}, &error);
    EXPECT_FALSE(child);
    EXPECT_EQ(error, ENOENT);
}

TEST(ChildProcess, DestructorKillsAndReapsARunningChild)
{
    pid_t pid;
    {
        auto child = ChildProcess::spawn("/bin/sleep", {"30"}, {});
        ASSERT_TRUE(child);
        pid = child->pid();
        EXPECT_EQ(::kill(pid, 0), 0);
    }
    // Signal 0 only checks whether the process exists. A zombie would still answer 0, so ESRCH
    // shows the child was both killed and waited for.
    EXPECT_EQ(::kill(pid, 0), -1); // gone, and reaped (not a zombie)
    EXPECT_EQ(errno, ESRCH);
}

TEST(ChildProcess, LaunchDetachedReportsExecFailure)
{
    int error = 0;
    EXPECT_FALSE(tovaro::launchDetached("/nonexistent/program", {}, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_TRUE(tovaro::launchDetached("/bin/true", {}));
}
