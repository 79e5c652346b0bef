/*
 * Runs the keymap subcommand in-process through runTovaro and checks what it prints: one JSON
 * object per line, with label, code, press and longPress text, and "—" where there is no long
 * press. When the given path has no file yet, the command writes the default configuration there
 * and prints its bindings. When the file exists, it prints that file's bindings in the file's
 * order. Bad arguments and unusable paths give status 2, nothing on stdout, and a message on
 * stderr that starts with "tovaro keymap: ".
 */
#include "app/cli/CliRunner.h"
#include "app/cli/Command.h"

#include "core/Files.h"
#include "model/AppConfig.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

#include <unistd.h>

using namespace tovaro;
using test::runTovaro;
namespace fs = std::filesystem;

namespace {

// Splits captured output at newlines. getline drops each newline, so a trailing newline adds no
// empty row, while "a\n\nb" gives three rows, the middle one empty.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) out.push_back(line);
    return out;
}

} // namespace

TEST(KeymapCommand, PrintsOneRowPerDefaultBindingAndCreatesTheFile)
{
    test::TempDir dir;
    fs::path file = dir / "cfg" / "mappings.json";
    fs::create_directories(file.parent_path()); // a named file's folder is not made
    test::CliResult result = runTovaro({"keymap", "--config", file.string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    auto rows = lines(result.out);
    // Fifteen rows is the default binding count. Rows 0, 5 and 14 pin the first entry, a hex-coded
    // entry in the middle and the last entry.
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[0], R"j({"label":"语音键 (Assistant)","code":"voice","press":"单击 fn 地球键","longPress":"—"})j");
    EXPECT_EQ(rows[5], R"j({"label":"确认键 (OK)","code":"0x0041","press":"↩","longPress":"—"})j");
    EXPECT_EQ(rows[14], R"j({"label":"电源键","code":"0x019E","press":"播放 / 暂停","longPress":"锁定屏幕 (⌃⌘Q)"})j");
    // The file the command creates must equal the default encoding byte for byte, not just decode
    // to the same bindings.
    EXPECT_EQ(files::read(file), AppConfig::defaultConfig().encode());
}

TEST(KeymapCommand, ShowsTheBindingsOfTheFileInItsOrder)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    // The file lists 0x0077 before "voice", so the output keeps file order rather than sorting by
    // code. It also shows how actions render: a text press as "文本: " plus its payload, a modifier
    // chord as joined symbols, and an openApp long press by the app's name without folder or
    // ".app".
    ASSERT_TRUE(files::writeAtomically(file, R"({"bindings":[
            {"code":"0x0077","label":"YouTube 键","symbol":"s","press":{"kind":"text","payload":"你好，世界"}},
            {"code":"voice","label":"语音","symbol":"s","press":{"kind":"modifierChord","modifiers":["fn","shift"]},
             "longPress":{"kind":"openApp","payload":"/Applications/Notes.app"}}]})"));
    test::CliResult result = runTovaro({"keymap", "--config", file.string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(lines(result.out),
        (std::vector<std::string>{
            R"j({"label":"YouTube 键","code":"0x0077","press":"文本: 你好，世界","longPress":"—"})j",
            R"j({"label":"语音","code":"voice","press":"fn + ⇧","longPress":"打开: Notes"})j"}));
}

#ifndef __APPLE__
TEST(KeymapCommand, WithoutConfigUsesTheStandardLocationOfAFreshHome)
{
    // The environment object is made inside the loop, so each pass sets HOME to its own fresh
    // folder. Passing nullopt for XDG_CONFIG_HOME makes the second pass use HOME/.config instead.
    for (bool withXDG : {true, false}) {
        test::TempDir home;
        test::ScopedEnvironment environment;
        environment.set("HOME", home.path().string());
        environment.set(
            "XDG_CONFIG_HOME", withXDG ? std::optional<std::string>((home / "xdg").string()) : std::nullopt);
        test::CliResult result = runTovaro({"keymap"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(lines(result.out).size(), 15u);
        fs::path expected
            = withXDG ? home / "xdg" / "Tovaro" / "mappings.json" : home / ".config" / "Tovaro" / "mappings.json";
        EXPECT_EQ(files::read(expected), AppConfig::defaultConfig().encode()) << withXDG;
    }
}
#endif

TEST(KeymapCommand, BadInputExitsWithStatusTwo)
{
    test::TempDir dir;
    ASSERT_TRUE(files::writeAtomically(dir / "plain-file", "x"));
    struct Case {
        cli::Arguments arguments;
        const char* message;
    };
    // Each case pairs arguments with a fragment expected somewhere in stderr. The last two point
    // --config at a folder and at a path whose parent is a plain file, so the path is rejected
    // before anything is read.
    const std::vector<Case> cases{
        {{"keymap", "--bogus"}, "unknown option '--bogus'"},
        {{"keymap", "extra"}, "unexpected argument 'extra'"},
        {{"keymap", "--config"}, "--config needs a value"},
        {{"keymap", "--config", ""}, "--config needs a file name"},
        {{"keymap", "--config", "a", "--config", "b"}, "--config given twice"},
        {{"keymap", "--config", dir.path().string()}, "is a folder"},
        {{"keymap", "--config", (dir / "plain-file" / "m.json").string()}, "plain-file: it is not a folder"},
    };
    for (const Case& c : cases) {
        test::CliResult result = runTovaro(c.arguments);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_EQ(result.out, "") << c.message;
        // rfind with start position 0 can only match at the beginning, so this returns 0 only when
        // stderr starts with the command prefix.
        EXPECT_EQ(result.err.rfind("tovaro keymap: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST(KeymapCommand, AnUnreadableFileIsReported)
{
    // Root ignores file mode bits, so the read below would succeed and the expectations would
    // fail; the test is skipped instead.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    ASSERT_TRUE(files::writeAtomically(file, AppConfig::defaultConfig().encode()));
    // Clearing every permission keeps the path an existing plain file but makes reading it fail,
    // which must be reported as "cannot read" with status 2.
    fs::permissions(file, fs::perms::none);
    test::CliResult result = runTovaro({"keymap", "--config", file.string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("cannot read"), std::string::npos) << result.err;
}
