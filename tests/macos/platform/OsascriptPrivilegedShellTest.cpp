/*
 * Checks a wrapper that turns a shell command into an AppleScript "do shell script … with
 * administrator privileges" line and runs a given tool with it. Two helpers check the escaping end
 * to end: parseAppleScriptString reads the quoted literal back, and shellOutput runs a command
 * through /bin/sh so the parsed command and the original can be compared by what they print. The
 * run tests use small shell scripts as the tool. They check that the result callback runs only
 * when the ManualMainQueue is drained, and that failure with trimmed error output, plain success
 * and a failed launch are each reported.
 */
#include "macos/platform/OsascriptPrivilegedShell.h"

#include "core/ChildProcess.h"
#include "core/Files.h"
#include "core/ManualMainQueue.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <unistd.h>

using namespace tovaro;

namespace {

// Reads an AppleScript string literal the way AppleScript does: a backslash takes the next
// character literally (the escapes the runner produces are only \\ and \").
std::optional<std::string> parseAppleScriptString(std::string_view literal)
{
    // Rejects anything not wrapped in double quotes, including a one-character literal that is
    // just a quote.
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return std::nullopt;
    std::string out;
    for (size_t i = 1; i + 1 < literal.size(); ++i) {
        char c = literal[i];
        if (c == '"') return std::nullopt; // an unescaped quote would end the string early
        if (c == '\\') {
            // A backslash as the last content character would escape the closing quote, leaving
            // the literal unterminated.
            if (i + 2 >= literal.size()) return std::nullopt;
            c = literal[++i];
        }
        out += c;
    }
    return out;
}

// What /bin/sh prints when it runs `command`.
std::string shellOutput(const std::string& command)
{
    ChildProcess::Options options;
    options.standardOutput = ChildProcess::Output::pipe;
    auto child = ChildProcess::spawn("/bin/sh", {"-c", command}, options);
    EXPECT_TRUE(child);
    if (!child) return {};
    // Reads stdout until read returns 0 at end of file, or fails, then waits so the child is
    // reaped.
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(child->standardOutput().get(), buffer, sizeof buffer)) > 0) out.append(buffer, n);
    // Reading to the end first keeps a child that fills the pipe from blocking while the test
    // waits for it.
    child->wait();
    return out;
}

} // namespace

TEST(OsascriptPrivilegedShellTest, EscapesBackslashesFirstThenQuotes)
{
    // For \" the right order gives \\\", an escaped backslash then an escaped quote. Escaping the
    // quote first and doubling backslashes afterwards would give four backslashes before a bare
    // quote, which would end the string early.
    EXPECT_EQ(OsascriptPrivilegedShell::appleScriptEscaped(R"(a\b"c)"), R"(a\\b\"c)");
    EXPECT_EQ(OsascriptPrivilegedShell::appleScriptEscaped(R"(\")"), R"(\\\")");
    EXPECT_EQ(OsascriptPrivilegedShell::script("rm -rf 'x'"),
        R"(do shell script "rm -rf 'x'" with administrator privileges)");
}

TEST(OsascriptPrivilegedShellTest, ACommandWithQuotesAndBackslashesReachesTheShellUnchanged)
{
    // Each command mixes single quotes, double quotes and backslashes, so any wrong escape would
    // change what the shell runs.
    for (const std::string command :
        {R"(printf '%s' "a\"b\\c")", R"(printf '%s\n' 'back\slash' "dq\"" \\)", R"(echo "it's" \"x\" 'C:\dir\')"}) {
        const std::string script = OsascriptPrivilegedShell::script(command);
        const std::string prefix = "do shell script ";
        const std::string suffix = " with administrator privileges";
        ASSERT_EQ(script.rfind(prefix, 0), 0u);
        ASSERT_GE(script.size(), prefix.size() + suffix.size());
        // Cuts out just the quoted literal between the fixed prefix and suffix.
        const auto literal
            = std::string_view(script).substr(prefix.size(), script.size() - prefix.size() - suffix.size());
        const auto parsed = parseAppleScriptString(literal);
        ASSERT_TRUE(parsed) << script;
        EXPECT_EQ(*parsed, command);
        // Comparing printed output, not only text, checks that the command still means the same
        // thing to the shell.
        EXPECT_EQ(shellOutput(*parsed), shellOutput(command));
    }
}

TEST(OsascriptPrivilegedShellTest, RunsTheToolWithTheScriptAndReportsItsTrimmedErrorOutput)
{
    test::TempDir dir;
    const auto tool = dir / "osascript";
    const auto seen = dir / "seen.txt";
    // The tool script saves its first two arguments to seen.txt, writes an error line wrapped in a
    // newline and indentation to stderr, and exits 1.
    ASSERT_TRUE(files::writeAtomically(tool,
        "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$2\" > '" + seen.string()
            + "'\nprintf '\\n  execution error: User canceled. (-128)\\n' >&2\nexit 1\n"));
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);

    ManualMainQueue queue;
    std::optional<std::pair<bool, std::string>> result;
    {
        OsascriptPrivilegedShell shell(queue, tool.string());
        shell.run("echo \"hi\"", [&](bool ok, const std::string& message) { result.emplace(ok, message); });
    } // waits for the child
    EXPECT_FALSE(result); // only on the main queue
    queue.runPending();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->first);
    // The leading newline, the indentation and the trailing newline are trimmed from the error
    // output.
    EXPECT_EQ(result->second, "execution error: User canceled. (-128)");
    // The tool is given "-e" and the script as separate arguments, with the command's quotes
    // escaped inside the literal.
    EXPECT_EQ(files::read(seen), R"(-e|do shell script "echo \"hi\"" with administrator privileges)");
}

TEST(OsascriptPrivilegedShellTest, SuccessAndALaunchFailure)
{
    test::TempDir dir;
    ManualMainQueue queue;
    std::vector<std::pair<bool, std::string>> results;
    {
        OsascriptPrivilegedShell ok(queue, "/bin/true");
        OsascriptPrivilegedShell missing(queue, (dir / "no-such-tool").string());
        ok.run("true", [&](bool success, const std::string& m) { results.emplace_back(success, m); });
        missing.run("true", [&](bool success, const std::string& m) { results.emplace_back(success, m); });
    }
    queue.runPending();
    ASSERT_EQ(results.size(), 2u);
    // Sorting by (success, message) puts the failure first, whatever order the two callbacks ran
    // in.
    std::sort(results.begin(), results.end());
    EXPECT_FALSE(results[0].first);
    EXPECT_FALSE(results[0].second.empty()); // the launch error's description
    EXPECT_TRUE(results[1].first);
    EXPECT_EQ(results[1].second, "");
}
