#pragma once

#include "core/RawValue.h"

#include <optional>
#include <string_view>

namespace tovaro {

// State of a system privilege; the raw value is the badge text. Bluetooth may also be switched
// off or missing altogether (`off`, `unavailable`), which the person must mend like a refusal.
enum class SystemPermissionState { granted, denied, restricted, notDetermined, off, unavailable };

std::string_view rawValue(SystemPermissionState state);
template <> std::span<const SystemPermissionState> allCases<SystemPermissionState>();

} // namespace tovaro
