#include "macos/platform/OsascriptPrivilegedShell.h"

#include "core/Files.h"
#include "core/ManualMainQueue.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace tovaro;

// Several runs at once: each worker waits for its own child and hands its result to the main
// queue; the destructor waits for all of them.
TEST(OsascriptPrivilegedShellConcurrency, OverlappingRunsEachCompleteOnceOnTheMainQueue)
{
    test::TempDir dir;
    const auto tool = dir / "osascript";
    ASSERT_TRUE(files::writeAtomically(tool, "#!/bin/sh\nprintf '%s' \"$2\" >&2\n"));
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);

    ManualMainQueue queue;
    std::multiset<std::string> messages;
    constexpr int runs = 8;
    {
        OsascriptPrivilegedShell shell(queue, tool.string());
        for (int i = 0; i < runs; ++i) {
            shell.run("run " + std::to_string(i), [&, i](bool ok, const std::string& message) {
                EXPECT_TRUE(ok) << i;
                messages.insert(message);
            });
            queue.runPending(); // results may already be coming in
        }
    }
    queue.runPending();
    ASSERT_EQ(messages.size(), static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        EXPECT_EQ(
            messages.count("do shell script \"run " + std::to_string(i) + "\" with administrator privileges"), 1u);
    }
}
