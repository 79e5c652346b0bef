/*
 * Maps each permission state to its badge text, and lists all six states for allCases in
 * declaration order.
 */
#include "ui/SystemPermissionState.h"

#include <array>

namespace tovaro {

namespace {
// Declaration order; allCases returns a span over this array, which lives for the whole program.
constexpr std::array<SystemPermissionState, 6> allStates{SystemPermissionState::granted, SystemPermissionState::denied,
    SystemPermissionState::restricted, SystemPermissionState::notDetermined, SystemPermissionState::off,
    SystemPermissionState::unavailable};
}

std::string_view rawValue(SystemPermissionState state)
{
    switch (state) {
    case SystemPermissionState::granted:
        return "已授权";
    case SystemPermissionState::denied:
        return "未授权";
    case SystemPermissionState::restricted:
        return "受限";
    case SystemPermissionState::notDetermined:
        return "未询问";
    case SystemPermissionState::off:
        return "已关闭";
    case SystemPermissionState::unavailable:
        return "不可用";
    }
    // Only an out-of-range state reaches this line; it shows the notDetermined text.
    return "未询问";
}

template <> std::span<const SystemPermissionState> allCases<SystemPermissionState>()
{
    return allStates;
}

} // namespace tovaro
