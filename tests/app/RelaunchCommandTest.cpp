/*
 * Checks that RelaunchCommand::make builds a `/bin/sh -c` command whose script text never changes,
 * with the bundle or program path passed only as a positional parameter. It then runs the built
 * commands to show that paths full of shell syntax reach their target unchanged. runWithStandIns
 * puts scripts named `open` and `sleep` in a temporary bin folder, makes that folder the whole
 * PATH, and spawns the command. The `open` script writes its arguments to a file, which the tests
 * read back. Each test loops over reopen false and true, so the extra settings flag is covered
 * both ways.
 */
#include "app/RelaunchCommand.h"

#include "core/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

using namespace tovaro;

namespace {

// Runs the command for real, with `open` and `sleep` replaced by stand-ins on PATH: `open`
// writes each argument it receives on a line of its own, `sleep` returns at once.
int runWithStandIns(const RelaunchCommand& command, const test::TempDir& dir)
{
    // The helper is called once per loop pass with the same dir. create_directories accepts a
    // folder that already exists, and the scripts are simply rewritten.
    const auto bin = dir / "bin";
    std::filesystem::create_directories(bin);
    const std::string out = (dir / "open-args").string();
    // `out` is pasted between single quotes inside the script, so this relies on the temporary
    // directory path containing no single quote.
    files::writeAtomically(
        bin / "open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + "'\n");
    // This `sleep` exits at once, so the fixed `sleep 0.4` in the relaunch script costs no time.
    files::writeAtomically(bin / "sleep", "#!/bin/sh\nexit 0\n");
    ::chmod((bin / "open").c_str(), 0755);
    ::chmod((bin / "sleep").c_str(), 0755);

    // argv[0] is the command's own path, followed by its arguments. For the macOS form this gives
    // `/bin/sh -c SCRIPT sh BUNDLE`, so inside the script $0 is "sh" and $1 is the bundle path.
    std::vector<std::string> args{command.path};
    args.insert(args.end(), command.arguments.begin(), command.arguments.end());
    std::vector<char*> argv;
    // The pointers come from the strings in `args`, which stays alive until the function returns,
    // after the child has been waited for.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Only PATH and HOME are passed. Because PATH holds only the bin folder, `open` and `sleep`
    // resolve to the scripts written above.
    std::string path = "PATH=" + bin.string();
    std::string cwd = "HOME=" + dir.path().string();
    std::vector<char*> envp{path.data(), cwd.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child starts in the temporary directory, so a `touch pwned` that wrongly ran would
    // create its file exactly where the tests look for it.
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    pid_t pid = 0;
    // This is posix_spawn, not posix_spawnp, so command.path must be a full path such as /bin/sh.
    int rc = posix_spawn(&pid, command.path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // A spawn failure returns -1, which the callers' ASSERT_EQ(..., 0) reports as a failure.
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The exit code is returned only when the child exited normally. A child killed by a signal
    // also yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The script is the same literal for every bundle, and only the final argument varies. With
// reopen, `--args --open-settings` follows "$1" inside the script.
TEST(RelaunchCommand, BundleIsAParameterOfAFixedScript)
{
    EXPECT_EQ(RelaunchCommand::make("/Applications/Tovaro.app", false),
        (RelaunchCommand{"/bin/sh", {"-c", "sleep 0.4; open -n \"$1\"", "sh", "/Applications/Tovaro.app"}}));
    EXPECT_EQ(RelaunchCommand::make("/Applications/Tovaro.app", true).arguments.at(1),
        "sleep 0.4; open -n \"$1\" --args --open-settings");
}

TEST(RelaunchCommand, NastyBundlePathReachesOpenUnchangedAndRunsNothing)
{
    test::TempDir dir;
    // The path combines quotes, `$( )`, backticks, `${HOME}`, a backslash, `;` and `#`. If the
    // shell interpreted any of them, a pwned file would appear or the recorded argument would
    // differ.
    const std::string nasty = "/Apps/It's \"q\" $(touch pwned) `touch pwned2` ${HOME} \\ ; touch pwned3 #.app";
    for (bool reopen : {false, true}) {
        SCOPED_TRACE(reopen);
        ASSERT_EQ(runWithStandIns(RelaunchCommand::make(nasty, reopen), dir), 0);
        // The `open` script prints one argument per line. For reopen true, the expected file is
        // "-n", the path, "--args", "--open-settings", each followed by a newline.
        std::string expected = "-n\n" + nasty + "\n";
        if (reopen) expected += "--args\n--open-settings\n";
        EXPECT_EQ(files::read(dir / "open-args"), expected);
        for (const char* name : {"pwned", "pwned2", "pwned3"})
            EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    }
}

// In the Linux desktop form the command is still /bin/sh, but the script runs the program itself
// with the extra arguments rather than calling `open`.
TEST(RelaunchCommand, OnALinuxDesktopTheProgramRunsAgainWithItsArgumentsUnchanged)
{
    test::TempDir dir;
    // The program stands in for itself: it writes each argument it receives on a line of its own.
    const std::string program = (dir / "It's \"q\" $(touch pwned) tovaro").string();
    const std::string out = (dir / "program-args").string();
    ASSERT_TRUE(files::writeAtomically(
        program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + "'\n"));
    ::chmod(program.c_str(), 0755);
    // One argument contains a space and a `;`. It must arrive as one line, which proves there is
    // no word splitting and no command separation.
    const std::vector<std::string> services{"--remote", "scenario:/tmp/a b;touch pwned2", "--events", "x11"};
    for (bool reopen : {false, true}) {
        SCOPED_TRACE(reopen);
        const RelaunchCommand command = RelaunchCommand::make(program, reopen, DesktopFlavour::linuxDesktop, services);
        EXPECT_EQ(command.path, "/bin/sh");
        ASSERT_EQ(runWithStandIns(command, dir), 0);
        std::string expected = "--remote\nscenario:/tmp/a b;touch pwned2\n--events\nx11\n";
        // Here `--open-settings` is appended directly, with no `--args` in front of it as in the
        // macOS form.
        if (reopen) expected += "--open-settings\n";
        // This reads the program's own output file, not the `open-args` file written by the `open`
        // script.
        EXPECT_EQ(files::read(out), expected);
        for (const char* name : {"pwned", "pwned2"}) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    }
}

} // namespace
