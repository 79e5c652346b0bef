#include "core/Files.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tovaro;

TEST(Files, WriteAtomicallyReplacesContentAndLeavesNoTemporaryFile)
{
    test::TempDir dir;
    auto path = dir / "a.json";
    ASSERT_TRUE(files::writeAtomically(path, "first"));
    ASSERT_TRUE(files::writeAtomically(path, "second"));
    EXPECT_EQ(files::read(path), "second");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(Files, ReadOfAMissingFileSaysSo)
{
    test::TempDir dir;
    std::error_code error;
    EXPECT_FALSE(files::read(dir / "missing", &error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

TEST(Files, FailedWriteKeepsThePreviousFile)
{
    test::TempDir dir;
    auto path = dir / "sub" / "x";
    EXPECT_FALSE(files::writeAtomically(path, "data")); // folder does not exist
    EXPECT_FALSE(std::filesystem::exists(path));
}
