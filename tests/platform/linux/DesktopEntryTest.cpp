/*
 * Checks the desktop entry parser and how an Exec value becomes an argument list. parse reads only
 * the first [Desktop Entry] group and skips comments and other groups. It undoes string escapes
 * such as \s and \t, keeps the plain Name over a localized one, and accepts blanks around '=' and
 * a CRLF line end. execArguments then splits the value on blanks, honours double quotes and
 * expands field codes. The codes take their values from the entry's name and icon and from the
 * path passed in.
 */
#include "platform/linux/DesktopEntry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tovaro;
using Strings = std::vector<std::string>;

TEST(DesktopEntry, ReadsTheDesktopEntryGroupWithItsStringEscapes)
{
    // The action group before the entry group must not lend its Exec, and the second [Desktop
    // Entry] group must not override Name.
    const auto entry = DesktopEntry::parse("# comment\n"
                                           "[Desktop Action new]\n"
                                           "Exec=other --action\n"
                                           "[Desktop Entry]\r\n"
                                           "Type=Application\n"
                                           "Name=Text\\sEditor\n"
                                           "Name[zh_CN]=文本编辑器\n"
                                           "Exec = editor\\t--x\n"
                                           "TryExec=editor\n"
                                           "Icon=accessories-text-editor\n"
                                           "Hidden=false\n"
                                           "Terminal=true\n"
                                           "[Desktop Entry]\n"
                                           "Name=Second\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, "Application");
    EXPECT_EQ(entry->name, "Text Editor");
    EXPECT_EQ(entry->exec, "editor\t--x");
    EXPECT_EQ(entry->tryExec, "editor");
    EXPECT_EQ(entry->icon, "accessories-text-editor");
    EXPECT_FALSE(entry->hidden);
    EXPECT_TRUE(entry->terminal);
    // Input with no [Desktop Entry] group, or no input at all, yields nothing.
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Action x]\nExec=a\n"));
    EXPECT_FALSE(DesktopEntry::parse(""));
    EXPECT_TRUE(DesktopEntry::parse("[Desktop Entry]\nHidden=true\n")->hidden);
    EXPECT_FALSE(entry->noDisplay);
    EXPECT_TRUE(DesktopEntry::parse("[Desktop Entry]\nNoDisplay=true\n")->noDisplay);
}

TEST(DesktopEntry, ExecBecomesAnArgumentListWithTheFieldCodesExpanded)
{
    struct Case {
        std::string exec;
        std::optional<Strings> arguments;
    };
    // %f and %U expand to nothing because no file is given, so "--file=%f" leaves "--file=". %i
    // becomes two arguments, "--icon" and the icon name. %c is the entry's name, %k is the path
    // passed in, %% is a literal percent, and %d %D %n %N %v %m are dropped. Shell characters
    // outside quotes are plain arguments. nullopt comes from an unknown code, a lone trailing %,
    // an unclosed quote, an empty value, or a program that is empty after expansion.
    const std::vector<Case> cases{
        {"editor", Strings{"editor"}},
        {"editor --new-window %U", Strings{"editor", "--new-window"}},
        {"editor %f --file=%f", Strings{"editor", "--file="}},
        {"  spaced   out  ", Strings{"spaced", "out"}},
        {"app %i", Strings{"app", "--icon", "the-icon"}},
        {"app --class=%c --from %k", Strings{"app", "--class=Some App", "--from", "/apps/app.desktop"}},
        {"app 100%%", Strings{"app", "100%"}},
        {"app %d %D %n %N %v %m", Strings{"app"}},
        // Quoting: blanks and the reserved characters stay inside one argument.
        {"\"/opt/My App/bin/app\" --title \"a b\"", Strings{"/opt/My App/bin/app", "--title", "a b"}},
        {"sh -c \"echo \\\"$HOME\\\" \\`date\\` \\\\\"", Strings{"sh", "-c", "echo \"$HOME\" `date` \\"}},
        {"app \"\"", Strings{"app", ""}},
        {"app a\"b c\"d", Strings{"app", "ab cd"}},
        {"app ; rm -rf ~ && $(x) | y", Strings{"app", ";", "rm", "-rf", "~", "&&", "$(x)", "|", "y"}},
        // What the format rejects.
        {"app %x", std::nullopt},
        {"app %", std::nullopt},
        {"app \"open", std::nullopt},
        {"", std::nullopt},
        {"%f", std::nullopt},
        {"\"\" arg", std::nullopt},
    };
    // Each case uses the same name and icon, so %c and %i have known values.
    for (const Case& c : cases) {
        DesktopEntry entry;
        entry.name = "Some App";
        entry.icon = "the-icon";
        entry.exec = c.exec;
        EXPECT_EQ(entry.execArguments("/apps/app.desktop"), c.arguments) << c.exec;
    }
    // No icon: %i stands for nothing.
    DesktopEntry plain;
    // With no icon set, %i adds no argument at all, not even "--icon".
    plain.exec = "app %i";
    EXPECT_EQ(plain.execArguments("x"), (Strings{"app"}));
}

TEST(DesktopEntry, AnExecValueIsUnescapedAsAStringFirstThenUnquoted)
{
    // In the file a backslash inside quotes is written twice: once for the string, once for Exec.
    const auto entry = DesktopEntry::parse("[Desktop Entry]\nExec=app \"a\\\\\\\\b\" \"c\\\\\"d\"\n");
    ASSERT_TRUE(entry);
    // Traced: four backslashes in the file become two after string unescaping and one after Exec
    // unquoting. A doubled backslash before a quote inside quotes becomes an escaped quote, so the
    // second argument keeps a literal quote.
    EXPECT_EQ(entry->execArguments("x"), (Strings{"app", "a\\b", "c\"d"}));
}
