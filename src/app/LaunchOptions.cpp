/*
 * Turns launch arguments into LaunchOptions by exact string matching. has and value both look at
 * the first occurrence of a switch, and value returns the argument after it, case-folded. parse
 * fills every field on its own; settingsRequest then picks one window request by precedence.
 */
#include "app/LaunchOptions.h"

#include "app/AppTexts.h"
#include "core/Text.h"

#include <algorithm>

namespace tovaro {

namespace {

namespace names = appTexts::switches;

bool has(const std::vector<std::string>& arguments, std::string_view name)
{
    // Exact, case-sensitive match against whole arguments.
    return std::find(arguments.begin(), arguments.end(), name) != arguments.end();
}

// The argument after the first occurrence of `name`, lower-cased.
std::optional<std::string> value(const std::vector<std::string>& arguments, std::string_view name)
{
    auto it = std::find(arguments.begin(), arguments.end(), name);
    // A switch in last position has no value and yields nothing.
    if (it == arguments.end() || std::next(it) == arguments.end()) return std::nullopt;
    return text::caseFolded(*std::next(it));
}

} // namespace

LaunchOptions LaunchOptions::parse(const std::vector<std::string>& arguments)
{
    LaunchOptions options;
    if (auto appearance = value(arguments, names::appearance)) {
        // Any other value leaves appearance unset; "--appearance Dark" folds to "dark" and
        // matches.
        if (*appearance == "light") options.appearance = VeltaAppearanceMode::light;
        if (*appearance == "dark") options.appearance = VeltaAppearanceMode::dark;
    }
    options.noActivate = has(arguments, names::noActivate);
    // Kept as the folded text, with no check of the identifier.
    options.openDropdown = value(arguments, names::openDropdown);
    if (auto section = value(arguments, names::section)) options.section = fromRawValue<RemoteSettingsSection>(*section);
    if (auto page = value(arguments, names::page)) options.page = fromRawValue<RemoteBarPage>(*page);
    options.openKeymap = has(arguments, names::openKeymap);
    options.openSettings = has(arguments, names::openSettings);
    options.openPopover = has(arguments, names::openPopover);
    return options;
}

std::optional<LaunchOptions::SettingsRequest> LaunchOptions::settingsRequest() const
{
    // Precedence: page over keymap over settings; the keymap request always drops the section.
    if (page) return SettingsRequest{*page, section};
    if (openKeymap) return SettingsRequest{RemoteBarPage::overview, std::nullopt};
    if (openSettings) return SettingsRequest{RemoteBarPage::settings, section};
    return std::nullopt;
}

} // namespace tovaro
