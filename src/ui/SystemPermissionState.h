#pragma once

#include "core/RawValue.h"

#include <optional>
#include <string_view>

namespace tovaro {

// State of a system privilege; the raw value is the badge text.
enum class SystemPermissionState { granted, denied, restricted, notDetermined };

std::string_view rawValue(SystemPermissionState state);
template <> std::span<const SystemPermissionState> allCases<SystemPermissionState>();

} // namespace tovaro
