/*
 * Checks JsonFileUserDefaults, a store of typed string and bool values held as one flat JSON
 * object in a file. Each test writes through an instance, then inspects the file with fileContent
 * or reopens it. Together they cover restarts, type checks, removal, missing and corrupt files,
 * unknown keys, whole-file replacement, failed writes, and equal writes that are skipped. Values
 * stay readable from memory even when the file cannot be written.
 */
#include "platform/JsonFileUserDefaults.h"

#include "core/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

using namespace tovaro;

namespace {

// Counts every entry in the folder, files and subfolders alike, to show that no temporary file is
// left beside the store's file.
int entriesIn(const std::filesystem::path& folder)
{
    int count = 0;
    for (auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    return count;
}

// Gives null when the file cannot be read, and nlohmann's discarded value when the text is not
// valid JSON, because parsing with exceptions off does not throw. Either way, a comparison with an
// expected object fails instead of aborting the test.
nlohmann::json fileContent(const std::filesystem::path& file)
{
    auto text = files::read(file);
    if (!text) return nullptr;
    return nlohmann::json::parse(*text, nullptr, false);
}

} // namespace

TEST(JsonFileUserDefaults, ValuesSurviveARestart)
{
    test::TempDir dir;
    auto file = JsonFileUserDefaults::defaultFile(dir.path() / "Tovaro");
    EXPECT_EQ(file, dir.path() / "Tovaro" / "defaults.json");
    {
        JsonFileUserDefaults defaults(file);
        defaults.setBool("btLoggingProfileVerified", true);
        defaults.setString("veltaAppearance", "dark");
        defaults.setString("popoverDrawerTab", "信号");
        EXPECT_TRUE(defaults.lastWriteSucceeded());
    }
    JsonFileUserDefaults reopened(file);
    EXPECT_EQ(reopened.boolValue("btLoggingProfileVerified"), true);
    EXPECT_EQ(reopened.stringValue("veltaAppearance"), "dark");
    EXPECT_EQ(reopened.stringValue("popoverDrawerTab"), "信号");
    // The file holds exactly the three keys as a flat object, with the non-ASCII value stored as
    // text.
    EXPECT_EQ(fileContent(file),
        (nlohmann::json{
            {"btLoggingProfileVerified", true}, {"veltaAppearance", "dark"}, {"popoverDrawerTab", "信号"}}));
}

TEST(JsonFileUserDefaults, ValuesAreTypedAndAbsentKeysReadAsNothing)
{
    test::TempDir dir;
    JsonFileUserDefaults defaults(dir / "defaults.json");
    EXPECT_EQ(defaults.boolValue("btLoggingProfileVerified"), std::nullopt);
    defaults.setString("veltaAppearance", "light");
    defaults.setBool("flag", false);
    // A key stored as one type reads as nothing through the other type's accessor, rather than
    // being converted.
    EXPECT_EQ(defaults.boolValue("veltaAppearance"), std::nullopt);
    EXPECT_EQ(defaults.stringValue("flag"), std::nullopt);
    EXPECT_EQ(defaults.boolValue("flag"), false);
}

TEST(JsonFileUserDefaults, RemoveDeletesTheKeyFromTheFile)
{
    test::TempDir dir;
    auto file = dir / "defaults.json";
    JsonFileUserDefaults defaults(file);
    defaults.setString("veltaAppearance", "dark");
    defaults.setBool("btLoggingProfileVerified", true);
    defaults.remove("veltaAppearance");
    EXPECT_EQ(defaults.stringValue("veltaAppearance"), std::nullopt);
    EXPECT_EQ(fileContent(file), (nlohmann::json{{"btLoggingProfileVerified", true}}));
}

TEST(JsonFileUserDefaults, AMissingFileStartsEmptyAndIsCreatedOnTheFirstWrite)
{
    test::TempDir dir;
    // Two parent folders are missing, so the first write must create them as well as the file.
    auto file = dir.path() / "not" / "yet" / "defaults.json";
    JsonFileUserDefaults defaults(file);
    EXPECT_FALSE(std::filesystem::exists(file)); // reading creates nothing
    defaults.setBool("btLoggingProfileVerified", false);
    EXPECT_EQ(fileContent(file), (nlohmann::json{{"btLoggingProfileVerified", false}}));
}

TEST(JsonFileUserDefaults, ACorruptFileCountsAsEmptyAndIsReplacedOnTheNextWrite)
{
    // The five contents are an unterminated object, an array, a bare string, empty text, and bytes
    // that are not UTF-8; none of them is a JSON object.
    for (std::string corrupt : {"{\"veltaAppearance\": \"dark\"", "[1, 2, 3]", "\"dark\"", "", "\xff\xfe"}) {
        SCOPED_TRACE(corrupt);
        test::TempDir dir;
        auto file = dir / "defaults.json";
        ASSERT_TRUE(files::writeAtomically(file, corrupt));
        JsonFileUserDefaults defaults(file);
        EXPECT_EQ(defaults.stringValue("veltaAppearance"), std::nullopt);
        defaults.setString("veltaAppearance", "light");
        // The partial value dark from the first case is not recovered: after the write, only the
        // new key is stored.
        EXPECT_EQ(fileContent(file), (nlohmann::json{{"veltaAppearance", "light"}}));
    }
}

TEST(JsonFileUserDefaults, KeysOfOtherProgramsOrVersionsAreKept)
{
    test::TempDir dir;
    auto file = dir / "defaults.json";
    ASSERT_TRUE(files::writeAtomically(file, R"({"future": {"nested": [1, 2]}, "veltaAppearance": 7})"));
    JsonFileUserDefaults defaults(file);
    EXPECT_EQ(defaults.stringValue("veltaAppearance"), std::nullopt); // wrong type reads as absent
    // Writing an unrelated key must keep the unknown nested object, and the number under
    // veltaAppearance, as they were.
    defaults.setBool("btLoggingProfileVerified", true);
    auto stored = fileContent(file);
    EXPECT_EQ(stored["future"], (nlohmann::json{{"nested", {1, 2}}}));
    EXPECT_EQ(stored["veltaAppearance"], 7);
}

TEST(JsonFileUserDefaults, WritesReplaceTheWholeFileAndLeaveNoTemporaryFiles)
{
    test::TempDir dir;
    auto file = dir / "defaults.json";
    JsonFileUserDefaults defaults(file);
    // There are forty writes in all, and the file is checked on disk right after each pair.
    for (int i = 0; i < 20; ++i) {
        defaults.setString("popoverDrawerTab", i % 2 ? "signals" : "cheatSheet");
        defaults.setBool("btLoggingProfileVerified", i % 3 == 0);
        // Every state of the file on disk is a complete object.
        auto stored = fileContent(file);
        ASSERT_TRUE(stored.is_object());
        EXPECT_EQ(stored["btLoggingProfileVerified"], i % 3 == 0);
    }
    // Only defaults.json remains in the folder, so no write left a temporary file behind.
    EXPECT_EQ(entriesIn(dir.path()), 1);
}

TEST(JsonFileUserDefaults, AFailedWriteKeepsTheValueForThisRunAndReportsIt)
{
    test::TempDir dir;
    // A folder where the file should be: the final rename cannot replace it.
    auto file = dir / "defaults.json";
    std::filesystem::create_directory(file);
    JsonFileUserDefaults defaults(file);
    defaults.setString("veltaAppearance", "dark");
    // The value stays readable from memory even though it could not be stored.
    EXPECT_FALSE(defaults.lastWriteSucceeded());
    EXPECT_EQ(defaults.stringValue("veltaAppearance"), "dark");
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_EQ(entriesIn(dir.path()), 1); // the temporary file was cleaned up

    // Once the obstacle is gone, the next write (even of the same value) stores everything.
    std::filesystem::remove(file);
    // Writing the same value again still writes, so a failed write does not count as stored.
    // Compare the next test, where an equal value is skipped.
    defaults.setString("veltaAppearance", "dark");
    EXPECT_TRUE(defaults.lastWriteSucceeded());
    EXPECT_EQ(fileContent(file), (nlohmann::json{{"veltaAppearance", "dark"}}));
}

TEST(JsonFileUserDefaults, AnUnchangedValueIsNotWrittenAgain)
{
    test::TempDir dir;
    auto file = dir / "defaults.json";
    JsonFileUserDefaults defaults(file);
    defaults.setString("veltaAppearance", "dark");
    // Replace the file behind its back: an equal write must not touch it.
    ASSERT_TRUE(files::writeAtomically(file, "sentinel"));
    defaults.setString("veltaAppearance", "dark");
    // The file still holds sentinel, so the store decided from its in-memory value, not from the
    // file, that nothing changed.
    EXPECT_EQ(files::read(file), "sentinel");
    defaults.setString("veltaAppearance", "light");
    // A changed value rewrites the whole file from memory, which removes sentinel.
    EXPECT_EQ(fileContent(file), (nlohmann::json{{"veltaAppearance", "light"}}));
}
