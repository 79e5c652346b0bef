#pragma once

#include "core/Keys.h"
#include "core/RawValue.h"
#include "model/DesktopFlavour.h"
#include "model/ModifierName.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace tovaro {

// A desktop action. The shortcut named in each label is the one the dispatcher posts.
enum class SystemAction : std::uint8_t {
    spotlight,
    missionControl,
    showDesktop,
    appSwitch,
    lockScreen,
    screenshotArea,
    sleepDisplay,
};

// How a desktop performs a desktop action: a key combination, or a program started with an
// explicit argument list, which needs no permission to post events.
struct SystemActionEffect {
    enum class Kind : std::uint8_t { keyCombo, program };

    Kind kind = Kind::keyCombo;
    Key key = Key::a; // of a key combination
    std::span<const ModifierName> modifiers;
    std::string_view program; // absolute path
    std::span<const std::string_view> arguments;
};

std::string_view rawValue(SystemAction action);
std::string_view label(SystemAction action, DesktopFlavour flavour = DesktopFlavour::macOS);
SystemActionEffect effect(SystemAction action, DesktopFlavour flavour = DesktopFlavour::macOS);

template <> std::span<const SystemAction> allCases<SystemAction>();

} // namespace tovaro
