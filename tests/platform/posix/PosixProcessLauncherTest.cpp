#include "platform/posix/PosixProcessLauncher.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovaro;

TEST(CommandShell, PrefersZshThenTheLoginShellThenSh)
{
    struct Case {
        bool zsh;
        std::string loginShell;
        std::string expected;
    };
    for (const auto& c : std::vector<Case>{
             {true, "/bin/bash", "/bin/zsh"}, {true, "", "/bin/zsh"}, {false, "/usr/bin/fish", "/usr/bin/fish"},
             {false, "", "/bin/sh"}, {false, "bash", "/bin/sh"}, // not a path: never looked up through PATH
         }) {
        EXPECT_EQ(commandShell(c.zsh, c.loginShell), c.expected) << c.zsh << " " << c.loginShell;
    }
}

TEST(CommandShell, TheLoginShellIsAnExecutableAbsolutePathOrNothing)
{
    std::string shell = usableLoginShell();
    if (!shell.empty()) {
        EXPECT_EQ(shell.front(), '/');
        EXPECT_EQ(::access(shell.c_str(), X_OK), 0);
    }
}

namespace {

// A FIFO in a fresh folder. Reading it blocks until a writer opens it and closes it again: the
// child's own signal that it ran.
class Fifo {
public:
    Fifo() { made_ = ::mkfifo(path_.c_str(), 0600) == 0; }

    bool made() const { return made_; }
    std::string path() const { return path_.string(); }
    std::string read() const
    {
        int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return "open failed";
        std::string out;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
        ::close(fd);
        return out;
    }

private:
    test::TempDir dir_;
    std::filesystem::path path_ = dir_ / "done";
    bool made_ = false;
};

} // namespace

TEST(PosixProcessLauncher, RunsAProgramWithItsOutputOnTheNullDevice)
{
    Fifo done;
    ASSERT_TRUE(done.made());
    PosixProcessLauncher launcher;
    launcher.run("/bin/sh",
        {"-c",
            "out=$(readlink /proc/$$/fd/1); err=$(readlink /proc/$$/fd/2); "
            "printf '%s %s' \"$out\" \"$err\" > \"$0\"",
            done.path()});
    EXPECT_EQ(done.read(), "/dev/null /dev/null");
}

TEST(PosixProcessLauncher, RunsShellCommandsThroughTheChosenShellAsALoginShell)
{
    Fifo done;
    ASSERT_TRUE(done.made());
    PosixProcessLauncher launcher;
    EXPECT_EQ(launcher.shell(), commandShell(::access("/bin/zsh", X_OK) == 0, usableLoginShell()));
    launcher.runShellCommand("printf '%s' \"a b\" > '" + done.path() + "'");
    EXPECT_EQ(done.read(), "a b");
}

// Starts run one after another on the launcher's queue, so the program after the one that
// cannot start only runs once that failure has been dealt with.
TEST(PosixProcessLauncher, AProgramThatCannotStartIsIgnoredAndTheNextOneRuns)
{
    Fifo done;
    ASSERT_TRUE(done.made());
    PosixProcessLauncher launcher;
    launcher.run("/nonexistent/program", {});
    launcher.run("/bin/sh", {"-c", "printf ran > \"$0\"", done.path()});
    EXPECT_EQ(done.read(), "ran");
}
