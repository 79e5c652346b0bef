#include "ui/SystemPermissionState.h"

#include <array>

namespace tovaro {

namespace {
constexpr std::array<SystemPermissionState, 4> allStates{SystemPermissionState::granted, SystemPermissionState::denied,
    SystemPermissionState::restricted, SystemPermissionState::notDetermined};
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
    }
    return "未询问";
}

template <> std::span<const SystemPermissionState> allCases<SystemPermissionState>()
{
    return allStates;
}

} // namespace tovaro
