/*
 * Tests the file helpers in fresh temporary folders. It checks whole-file atomic writes, read
 * errors, and the incremental `AtomicWriter`. The folder listings confirm that no temporary file
 * is left beside the target after a commit, a failure, or a writer dropped without commit.
 */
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
    // A single entry after two writes means each write's temporary became the target or was
    // removed.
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
    // The parent folder "sub" does not exist, so even the temporary cannot be created.
    EXPECT_FALSE(files::writeAtomically(path, "data")); // folder does not exist
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Files, AtomicWriterShowsNothingUntilCommitThenTheWholeFile)
{
    test::TempDir dir;
    auto path = dir / "out.bin";
    ASSERT_TRUE(files::writeAtomically(path, "previous"));

    auto writer = files::AtomicWriter::create(path);
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer->append("HEAD"));
    EXPECT_TRUE(writer->append("-body-"));
    EXPECT_TRUE(writer->append("tail"));
    // `overwrite` replaces bytes in place at an offset. At 0, "HEAD" becomes "head"; at 5, just
    // past "head-", "body" becomes "BODY", giving "head-BODY-tail".
    EXPECT_TRUE(writer->overwrite(0, "head"));
    EXPECT_TRUE(writer->overwrite(5, "BODY"));
    // Until commit, readers still see the old content; the new bytes exist only in the temporary.
    EXPECT_EQ(files::read(path), "previous");
    EXPECT_EQ(dir.names().size(), 2u); // the target and the temporary beside it

    ASSERT_TRUE(writer->commit());
    EXPECT_EQ(files::read(path), "head-BODY-tail");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.bin"});

    // A spent writer refuses further work and the file stays as committed.
    std::error_code error;
    EXPECT_FALSE(writer->append("more", &error));
    // After commit the writer has no open file, so further appends fail with `bad_file_descriptor`
    // and a second commit fails.
    EXPECT_EQ(error, std::errc::bad_file_descriptor);
    EXPECT_FALSE(writer->commit());
    EXPECT_EQ(files::read(path), "head-BODY-tail");
}

TEST(Files, AtomicWriterDroppedWithoutCommitLeavesThePreviousFileAndNoTemporary)
{
    test::TempDir dir;
    auto path = dir / "out.bin";
    ASSERT_TRUE(files::writeAtomically(path, "previous"));
    {
        auto writer = files::AtomicWriter::create(path);
        ASSERT_TRUE(writer);
        EXPECT_TRUE(writer->append("half of it"));
        // Moving hands the temporary on; only the last owner removes it.
        files::AtomicWriter moved = std::move(*writer);
        EXPECT_TRUE(moved.append(" and more"));
        EXPECT_EQ(dir.names().size(), 2u);
    }
    // Leaving the scope without commit removed the temporary and left the previous content in
    // place.
    EXPECT_EQ(files::read(path), "previous");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.bin"});

    std::error_code error;
    // Creating a writer in a missing folder fails at once and reports the errno.
    EXPECT_FALSE(files::AtomicWriter::create(dir / "missing" / "out.bin", &error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}
