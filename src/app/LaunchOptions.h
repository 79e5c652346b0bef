#pragma once

#include "ui/RemoteBarPage.h"
#include "ui/RemoteSettingsSection.h"
#include "ui/VeltaAppearanceMode.h"

#include <optional>
#include <string>
#include <vector>

namespace tovaro {

// The command-line switches, read once at launch. A value switch takes the next argument,
// lower-cased; the first occurrence of a switch counts; a value switch in last position is
// ignored, and so is a value that names nothing the switch knows.
struct LaunchOptions {
    // The window the switches ask for: a page of the settings window and its section.
    struct SettingsRequest {
        RemoteBarPage page;
        std::optional<RemoteSettingsSection> section;
        bool operator==(const SettingsRequest&) const = default;
    };

    // "--appearance light|dark".
    std::optional<VeltaAppearanceMode> appearance;
    // "--no-activate": windows opened by the switches come to the front without activation.
    bool noActivate = false;
    // "--open-dropdown IDENTIFIER".
    std::optional<std::string> openDropdown;
    // "--section SECTION".
    std::optional<RemoteSettingsSection> section;
    // "--page PAGE" (a valid page only).
    std::optional<RemoteBarPage> page;
    bool openKeymap = false;
    bool openSettings = false;
    bool openPopover = false;

    static LaunchOptions parse(const std::vector<std::string>& arguments);

    // The first that applies of "--page" (with the section), "--open-keymap" (the overview
    // page) and "--open-settings" (the settings page with the section).
    std::optional<SettingsRequest> settingsRequest() const;

    bool operator==(const LaunchOptions&) const = default;
};

} // namespace tovaro
