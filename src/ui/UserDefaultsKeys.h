#pragma once

#include <string_view>

namespace tovaro::defaultsKeys {

// Every user-defaults key of the application, in one place.
inline constexpr std::string_view btLoggingProfileVerified = "btLoggingProfileVerified"; // Boolean
inline constexpr std::string_view veltaAppearance = "veltaAppearance"; // string
inline constexpr std::string_view popoverDrawerTab = "popoverDrawerTab"; // string

} // namespace tovaro::defaultsKeys
