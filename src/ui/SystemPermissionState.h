#pragma once

#include <optional>
#include <string_view>

namespace tovaro {

// State of a system privilege; the raw value is the badge text.
enum class SystemPermissionState { granted, denied, restricted, notDetermined };

std::string_view rawValue(SystemPermissionState state);
std::optional<SystemPermissionState> systemPermissionStateFromRawValue(std::string_view raw);

} // namespace tovaro
