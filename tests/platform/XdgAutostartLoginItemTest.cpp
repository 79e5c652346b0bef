/*
 * Tests XdgAutostartLoginItem, which writes and removes a desktop entry in an autostart folder so
 * the program starts at login. registerApp writes either a minimal entry or a copy of the
 * installed entry found under the program's prefix, with its Exec rewritten. status moves between
 * notRegistered and enabled with register and unregister. The static helpers quote a path for
 * Exec, choose the default folder from XDG_CONFIG_HOME and name the running executable. Every test
 * passes its own folder, so the user's real autostart folder is never touched.
 */
#include "platform/linux/XdgAutostartLoginItem.h"

#include "core/Files.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tovaro;

TEST(XdgAutostartLoginItem, RegisterWritesTheEntryAndUnregisterRemovesIt)
{
    test::TempDir dir;
    // The entry's file name is fixed and does not come from the program's file name, as the
    // expected path below shows.
    XdgAutostartLoginItem item(dir / "autostart", "/opt/Tovaro/bin/tovaro");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);

    EXPECT_EQ(item.registerApp(), LoginItem::Result::success());
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    EXPECT_EQ(item.entryFile(), dir.path() / "autostart" / "Tovaro.desktop");
    EXPECT_EQ(files::read(item.entryFile()),
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Tovaro\n"
        "Exec=\"/opt/Tovaro/bin/tovaro\"\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n");

    EXPECT_EQ(item.unregisterApp(), LoginItem::Result::success());
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_FALSE(std::filesystem::exists(item.entryFile()));
    // Already gone is the wanted state, not an error.
    EXPECT_EQ(item.unregisterApp(), LoginItem::Result::success());
}

TEST(XdgAutostartLoginItem, AnInstalledProgramStartsFromItsInstalledEntry)
{
    test::TempDir dir;
    const auto program = dir / "prefix" / "bin" / "tovaro";
    // For a program in prefix/bin, the installed entry is looked for in prefix/share/applications.
    // The test creates it there so registerApp finds it.
    const auto installed = XdgAutostartLoginItem::installedEntryFile(program);
    EXPECT_EQ(installed, dir / "prefix" / "share" / "applications" / "tovaro.desktop");
    std::filesystem::create_directories(installed.parent_path());
    ASSERT_TRUE(files::writeAtomically(installed,
        "# packaged\n"
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Tovaro\n"
        "Comment[zh_CN]=把蓝牙电视语音遥控器变成电脑的遥控器和麦克风\n"
        "Icon=tovaro\n"
        "Exec=tovaro\n"
        "TryExec=tovaro\n"
        "\n"
        "[Desktop Action settings]\n"
        "Name=Settings\n"
        "Exec=tovaro --open-settings\n"));
    XdgAutostartLoginItem item(dir / "autostart", program);
    // Compared with the packaged file: the comment, translated keys and the action group stay.
    // TryExec is dropped, the main group's Exec becomes the quoted absolute program, and the
    // autostart key takes TryExec's place. The action's own Exec is left unchanged.
    ASSERT_EQ(item.registerApp(), LoginItem::Result::success());
    // The installed entry as it stands, started by the installed program wherever PATH points.
    EXPECT_EQ(files::read(item.entryFile()),
        "# packaged\n"
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Tovaro\n"
        "Comment[zh_CN]=把蓝牙电视语音遥控器变成电脑的遥控器和麦克风\n"
        "Icon=tovaro\n"
        "Exec=\""
            + program.string()
            + "\"\n"
              "X-GNOME-Autostart-enabled=true\n"
              "\n"
              "[Desktop Action settings]\n"
              "Name=Settings\n"
              "Exec=tovaro --open-settings\n");
}

TEST(XdgAutostartLoginItem, ExecQuotesThePathByTheDesktopEntryRules)
{
    struct Row {
        std::string path;
        std::string exec;
    };
    // Each expected value is the key's text as it stands in the file. The path is double-quoted
    // and % is doubled. $, backtick and double quote each get a backslash, which the string
    // escaping doubles again. A newline becomes backslash-n, while quote, equals, semicolon and
    // hash pass through unchanged.
    const std::vector<Row> rows{
        {"/usr/bin/tovaro", R"("/usr/bin/tovaro")"},
        {"/home/a b/Tovaro App/tovaro", R"("/home/a b/Tovaro App/tovaro")"},
        {"/opt/100%/tovaro", R"("/opt/100%%/tovaro")"},
        {"/opt/$HOME/`x`/\"q\"", R"("/opt/\\$HOME/\\`x\\`/\\"q\\"")"},
        // A backslash becomes four: one escape for the quoting rule, then each doubled as a string value.
        {"/opt/back\\slash", R"("/opt/back\\\\slash")"},
        {"/opt/line\nbreak", R"("/opt/line\nbreak")"},
        {"/opt/its'=;#", R"("/opt/its'=;#")"},
    };
    for (const auto& row : rows) EXPECT_EQ(XdgAutostartLoginItem::execValue(row.path), row.exec) << row.path;
}

TEST(XdgAutostartLoginItem, FailuresComeBackWithADescription)
{
    test::TempDir dir;
    // The autostart folder cannot be created below a regular file.
    ASSERT_TRUE(files::writeAtomically(dir / "blocker", "x"));
    XdgAutostartLoginItem blocked(dir / "blocker" / "autostart", "/usr/bin/tovaro");
    // A failed register returns a result rather than throwing, and the status stays notRegistered.
    auto result = blocked.registerApp();
    EXPECT_FALSE(result.succeeded);
    EXPECT_FALSE(result.errorDescription.empty());
    EXPECT_EQ(blocked.status(), LoginItem::Status::notRegistered);

    // An empty program path fails before any entry file is written.
    XdgAutostartLoginItem unknownProgram(dir / "autostart", "");
    EXPECT_FALSE(unknownProgram.registerApp().succeeded);
    EXPECT_FALSE(std::filesystem::exists(dir / "autostart" / "Tovaro.desktop"));
}

TEST(XdgAutostartLoginItem, DefaultFolderFollowsXdgConfigHome)
{
    test::ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", "/tmp/cfg");
    // An absolute XDG_CONFIG_HOME is used with autostart appended. A relative or unset one falls
    // back to .config/autostart under the home folder.
    EXPECT_EQ(XdgAutostartLoginItem::defaultAutostartFolder(), std::filesystem::path("/tmp/cfg/autostart"));
    environment.set("XDG_CONFIG_HOME", "relative/cfg"); // not absolute: ignored
    EXPECT_EQ(XdgAutostartLoginItem::defaultAutostartFolder(), files::homeDirectory() / ".config" / "autostart");
    environment.set("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(XdgAutostartLoginItem::defaultAutostartFolder(), files::homeDirectory() / ".config" / "autostart");
}

TEST(XdgAutostartLoginItem, CurrentExecutableIsThisTestProgram)
{
    // Run from the test binary, currentExecutable names that binary, so only the path's
    // absoluteness and existence are checked.
    auto self = XdgAutostartLoginItem::currentExecutable();
    EXPECT_TRUE(self.is_absolute());
    EXPECT_TRUE(std::filesystem::exists(self));
}
