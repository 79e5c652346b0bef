// The udev rule and how it is installed: shell words built from argument lists, the rule's text,
// and the administrator's command run through pkexec — here a stand-in for pkexec that records
// its arguments and runs them without privileges — with paths that try to break out of quoting.
#include "platform/linux/PkexecPrivilegedShell.h"
#include "platform/linux/ShellCommandLine.h"
#include "platform/linux/UdevRule.h"

#include "core/ChildProcess.h"
#include "core/Files.h"
#include "support/TempDir.h"
#include "support/WaitableManualQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

using namespace tovaro;
using test::TempDir;
using testing::ElementsAre;

namespace {

// Names that would run commands, end a quote or split a word if pasted into shell text.
const std::vector<std::string> hostileNames{
    "plain",
    "two words",
    "it's",
    "quote\"s",
    "$(touch CANARY)",
    "`touch CANARY`",
    "semi;touch CANARY",
    "amp&&touch CANARY",
    "pipe|touch CANARY",
    "back\\slash",
    "new\nline",
    "glob*?[a]",
    "'; touch CANARY; '",
    "-n",
};

// What /bin/sh prints for a command line.
std::string shellOutput(const std::string& command, const std::filesystem::path& folder)
{
    // Only standard output is piped back; standard error is not captured.
    ChildProcess::Options options;
    options.standardOutput = ChildProcess::Output::pipe;
    auto child
        = ChildProcess::spawn("/bin/sh", {"-c", "cd " + shellQuoted(folder.string()) + " && " + command}, options);
    EXPECT_TRUE(child);
    if (!child) return {};
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(child->standardOutput().get(), buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
    child->wait();
    return out;
}

void writeScript(const std::filesystem::path& path, const std::string& body)
{
    ASSERT_TRUE(files::writeAtomically(path, "#!/bin/sh\n" + body));
    // The script must be executable (0755) to be run by path.
    std::filesystem::permissions(path,
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec
            | std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
}

// Arguments recorded by a stand-in, one per NUL-terminated entry.
std::vector<std::string> recordedArguments(const std::filesystem::path& file)
{
    std::vector<std::string> out;
    std::string all = files::read(file).value_or("");
    size_t start = 0;
    // Splits on NUL; any text after the last NUL, such as the newline a recorder may append, is
    // dropped.
    for (size_t end; (end = all.find('\0', start)) != std::string::npos; start = end + 1)
        out.push_back(all.substr(start, end - start));
    return out;
}

// A stand-in for pkexec or udevadm: records its arguments (appending), then runs them or exits.
std::string recorderBody(const std::filesystem::path& record, const std::string& then)
{
    // printf '%s\0' writes each argument with a NUL end, and >> appends, so several calls pile up
    // in one file. The record path is quoted because folder names may be hostile.
    return "for a in \"$@\"; do printf '%s\\0' \"$a\" >> " + shellQuoted(record.string()) + "; done\n" + then + "\n";
}

// The defaults mean failure, which is what runShell returns if no outcome arrives.
struct Outcome {
    bool success = false;
    std::string message;
};

Outcome runShell(PkexecPrivilegedShell& shell, test::WaitableManualQueue& queue, const std::string& command)
{
    std::optional<Outcome> outcome;
    shell.run(command, [&](bool success, const std::string& message) { outcome = Outcome{success, message}; });
    // Waits on the queue until the callback has run; a timeout fails the expectation and the
    // default Outcome is returned.
    EXPECT_TRUE(queue.runUntil([&] { return outcome.has_value(); }));
    return outcome.value_or(Outcome{});
}

} // namespace

TEST(ShellCommandLine, EveryWordReachesTheProgramUnchanged)
{
    TempDir folder;
    for (const std::string& name : hostileNames) {
        // printf prints each word inside brackets exactly as given, including "-n", which would
        // otherwise read as an option.
        EXPECT_EQ(shellOutput(shellCommandLine({"printf", "[%s]", name}), folder.path()), "[" + name + "]") << name;
        // Any substitution, separator or pipe that escaped quoting would have created CANARY in
        // the folder.
        EXPECT_FALSE(std::filesystem::exists(folder / "CANARY")) << name;
    }
    // A single quote cannot appear inside single quotes, so it closes the quote, adds an escaped
    // quote, and reopens.
    EXPECT_EQ(shellQuoted("it's"), "'it'\\''s'");
    // Every word is quoted, even a plain one, and an empty word becomes '' so it still counts as
    // an argument.
    EXPECT_EQ(shellCommandLine({"a b", "", "c"}), "'a b' '' 'c'");
}

TEST(UdevRule, GivesTheSeatUserUinputAndTheRemotesNodesByItsBluetoothHidName)
{
    // The rule tags uinput and the remote's hidraw and input event nodes with uaccess. The nodes
    // are matched by a KERNELS pattern with bus 0005 and the IDs as four upper-case hex digits.
    EXPECT_EQ(UdevRule::text(0x18D1, 0x9450),
        "# Written by Tovaro: the user at the seat may create virtual input devices\n"
        "# and read the voice remote's HID and event nodes.\n"
        "KERNEL==\"uinput\", SUBSYSTEM==\"misc\", OPTIONS+=\"static_node=uinput\", TAG+=\"uaccess\"\n"
        "SUBSYSTEM==\"hidraw\", KERNELS==\"0005:18D1:9450.*\", TAG+=\"uaccess\"\n"
        "SUBSYSTEM==\"input\", KERNEL==\"event*\", KERNELS==\"0005:18D1:9450.*\", TAG+=\"uaccess\"\n");
}

TEST(UdevRule, TheInstallCommandWritesTheRuleAndReloadsUdevWhateverThePathsAreCalled)
{
    for (const std::string& name : hostileNames) {
        TempDir folder;
        // Hostile names go into the folder, the rules file and the udevadm path, so each path
        // tests the quoting.
        const auto rulesFolder = folder / ("rules " + name);
        std::filesystem::create_directories(rulesFolder);
        const auto rulesFile = rulesFolder / ("70-" + name + ".rules");
        const auto udevadm = folder / ("udev adm " + name);
        const auto record = folder / "udevadm.args";
        // This udevadm records its arguments, then appends a newline, so each call ends with "\n"
        // in the record.
        writeScript(udevadm, recorderBody(record, "printf '\\n' >> " + shellQuoted(record.string())));
        const std::string rule = UdevRule::text(0x18D1, 0x9450);

        // Run by plain sh in the folder: no privileges are involved, only the command text is
        // under test.
        shellOutput(UdevRule::installCommand(rule, rulesFile.string(), udevadm.string()), folder.path());

        EXPECT_EQ(files::read(rulesFile), rule) << name;
        struct stat info { };
        ASSERT_EQ(::stat(rulesFile.c_str(), &info), 0) << name;
        // The rule must be written with mode 0644, whatever the umask.
        EXPECT_EQ(info.st_mode & 0777, 0644u) << name;
        // Explicit lengths are needed because the texts contain NULs, e.g. "control" 7 + NUL 1 +
        // "--reload-rules" 14 + NUL 1 + newline 1 = 24. The expected calls are a rule reload, then
        // triggers for uinput, hidraw and input, in that order.
        const std::string expected = std::string("control\0--reload-rules\0\n", 24)
            + std::string("trigger\0--sysname-match=uinput\0\n", 32)
            + std::string("trigger\0--subsystem-match=hidraw\0\n", 34)
            + std::string("trigger\0--subsystem-match=input\0\n", 33);
        EXPECT_EQ(files::read(record), expected) << name;
        EXPECT_FALSE(std::filesystem::exists(folder / "CANARY")) << name;
        EXPECT_FALSE(std::filesystem::exists(rulesFolder / "CANARY")) << name;
    }
}

TEST(PkexecPrivilegedShell, RunsTheCommandAsOneArgumentOfShAndReportsItsOutcome)
{
    TempDir folder;
    const auto pkexec = folder / "pkexec stand-in";
    const auto record = folder / "pkexec.args";
    // exec "$@" runs the recorded arguments, so the command really executes, without privileges.
    writeScript(pkexec, recorderBody(record, "exec \"$@\""));
    test::WaitableManualQueue queue;
    PkexecPrivilegedShell shell(queue, pkexec.string());

    // Writing "ok" to a file proves the command ran.
    const std::string command = "printf ok > " + shellQuoted((folder / "ran").string());
    const Outcome done = runShell(shell, queue, command);
    EXPECT_TRUE(done.success);
    EXPECT_EQ(done.message, "");
    EXPECT_EQ(files::read(folder / "ran"), "ok");
    // The whole command reaches pkexec as one argument after /bin/sh -c, never split into words.
    EXPECT_THAT(recordedArguments(record), ElementsAre("/bin/sh", "-c", command));

    const Outcome failed = runShell(shell, queue, "echo 'no such thing' >&2; exit 3");
    EXPECT_FALSE(failed.success);
    // The message is the command's standard error with the trailing newline from echo removed.
    EXPECT_EQ(failed.message, "no such thing");
}

TEST(PkexecPrivilegedShell, ADismissedDialogReportsACancelledPrompt)
{
    TempDir folder;
    const auto pkexec = folder / "pkexec";
    // Prints the dismissal text on standard error and exits with 126.
    writeScript(pkexec, "echo 'Error executing command as another user: Request dismissed' >&2\nexit 126\n");
    test::WaitableManualQueue queue;
    PkexecPrivilegedShell shell(queue, pkexec.string());
    const Outcome dismissed = runShell(shell, queue, "true");
    EXPECT_FALSE(dismissed.success);
    // For that output the message is the printed text with " (-128)" appended.
    EXPECT_EQ(dismissed.message, "Error executing command as another user: Request dismissed (-128)");
}

TEST(PkexecPrivilegedShell, AMissingPkexecFailsWithTheReason)
{
    test::WaitableManualQueue queue;
    PkexecPrivilegedShell shell(queue, "/nonexistent/pkexec");
    const Outcome missing = runShell(shell, queue, "true");
    EXPECT_FALSE(missing.success);
    // When pkexec cannot be started, the message is the system text for ENOENT.
    EXPECT_EQ(missing.message, std::strerror(ENOENT));
}

TEST(PkexecPrivilegedShell, TheRuleInstallsThroughPkexecWithHostilePaths)
{
    TempDir folder;
    // Quotes, command substitution, semicolons and backticks in all three paths; pkexec still
    // records and runs its arguments.
    const auto pkexec = folder / "pk'exec $(touch CANARY)";
    const auto pkexecRecord = folder / "pkexec.args";
    writeScript(pkexec, recorderBody(pkexecRecord, "exec \"$@\""));
    const auto udevadm = folder / "udevadm; touch CANARY";
    writeScript(udevadm, "exit 0\n");
    const auto rulesFile = folder / "\"70-tovaro\" `touch CANARY`.rules";
    test::WaitableManualQueue queue;
    PkexecPrivilegedShell shell(queue, pkexec.string());

    const std::string rule = UdevRule::text(0x18D1, 0x9450);
    const std::string command = UdevRule::installCommand(rule, rulesFile.string(), udevadm.string());
    const Outcome done = runShell(shell, queue, command);
    EXPECT_TRUE(done.success) << done.message;
    EXPECT_EQ(files::read(rulesFile), rule);
    EXPECT_THAT(recordedArguments(pkexecRecord), ElementsAre("/bin/sh", "-c", command));
    EXPECT_FALSE(std::filesystem::exists(folder / "CANARY"));
    // The command runs without the cd of shellOutput, so an injection would have touched CANARY in
    // the test's working directory.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "CANARY"));
}
