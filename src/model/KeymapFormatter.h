#pragma once

#include "model/ButtonBinding.h"
#include "model/DesktopFlavour.h"
#include "model/KeymapCategory.h"
#include "model/MappedAction.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

// The short texts and keycaps of the keymap guide and the mapping rows: what a press does, what
// a long press does, a one-word role, a badge and a colour group. Actions that drive Voxley
// dictation (fn taps and holds, fn + left shift, ⌥A) are named by what they do there.
// A desktop action names the shortcut of the desktop flavour given. Pure functions; a missing
// binding is passed as nullptr.
struct KeymapFormatter {
    struct Press {
        std::string title;
        std::vector<std::string> keycaps;
        bool operator==(const Press&) const = default;
    };

    static bool isVoxleyAction(const MappedAction& action);
    static Press friendlyPress(const MappedAction& action, DesktopFlavour flavour = DesktopFlavour::macOS);
    // `fallback` when there is no long press or it does nothing.
    static std::string friendlyLongPress(const std::optional<MappedAction>& action, std::string_view fallback,
        DesktopFlavour flavour = DesktopFlavour::macOS);
    static KeymapCategory defaultCategory(std::string_view code);
    static KeymapCategory category(const ButtonBinding* binding, KeymapCategory defaultCat);
    static std::string shortBadge(const ButtonBinding* binding, DesktopFlavour flavour = DesktopFlavour::macOS);
    static std::string shortRole(const ButtonBinding* binding, DesktopFlavour flavour = DesktopFlavour::macOS);
};

} // namespace tovaro
