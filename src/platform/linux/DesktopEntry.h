#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

// The "Desktop Entry" group of a .desktop file (the freedesktop.org desktop entry format):
// the keys an application launcher needs, with the string escapes undone. Locale variants of
// keys are ignored (the untranslated value is used).
struct DesktopEntry {
    std::string type;
    std::string name;
    std::string exec;
    std::string tryExec;
    std::string icon;
    bool hidden = false;
    // Installed but not meant to be offered in menus and choosers.
    bool noDisplay = false;
    bool terminal = false;

    // nullopt when the text has no "[Desktop Entry]" group.
    static std::optional<DesktopEntry> parse(std::string_view text);

    // The command line of the Exec key as an argument list, with no file or URL given: the
    // quoting undone, %f %F %u %U and the deprecated codes dropped, %i the icon ("--icon",
    // Icon), %c the name, %k `location`, %% a percent sign. nullopt for a value the
    // format rejects (an unknown field code, an unterminated quote) or with no program.
    std::optional<std::vector<std::string>> execArguments(const std::string& location) const;
};

} // namespace tovaro
