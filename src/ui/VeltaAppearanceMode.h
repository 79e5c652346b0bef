#pragma once

#include "core/RawValue.h"

#include <array>
#include <optional>
#include <string_view>

namespace tovaro {

class UserDefaults;

// The appearance the user chose. The raw value of `system` is the empty string.
enum class VeltaAppearanceMode { system, light, dark };

inline constexpr std::array<VeltaAppearanceMode, 3> allVeltaAppearanceModes{
    VeltaAppearanceMode::system, VeltaAppearanceMode::light, VeltaAppearanceMode::dark};

// The window appearances and colour schemes a mode asks of the platform; `system` asks for none.
enum class PlatformAppearance { aqua, darkAqua };
enum class ColorScheme { light, dark };

std::string_view rawValue(VeltaAppearanceMode mode);
template <> inline std::span<const VeltaAppearanceMode> allCases<VeltaAppearanceMode>()
{
    return allVeltaAppearanceModes;
}
std::string_view label(VeltaAppearanceMode mode);
std::optional<PlatformAppearance> platformAppearance(VeltaAppearanceMode mode);
std::optional<ColorScheme> colorScheme(VeltaAppearanceMode mode);

// The persisted mode: "light" and "dark" name theirs, anything else or nothing means system.
VeltaAppearanceMode loadVeltaAppearanceMode(const UserDefaults& defaults);
void saveVeltaAppearanceMode(UserDefaults& defaults, VeltaAppearanceMode mode);

} // namespace tovaro
