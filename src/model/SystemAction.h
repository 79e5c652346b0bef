#pragma once

#include "core/RawValue.h"

#include <cstdint>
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

std::string_view rawValue(SystemAction action);
std::string_view label(SystemAction action);

template <> std::span<const SystemAction> allCases<SystemAction>();

} // namespace tovaro
