/*
 * Maps the appearance mode to its stored raw value, its display label, and the platform appearance
 * and colour scheme it asks for. It also reads and writes the mode in user defaults under the
 * veltaAppearance key. Saving writes rawValue, so system is stored as the empty string. Loading
 * reads that back as system, along with any unknown or missing value.
 */
#include "ui/VeltaAppearanceMode.h"

#include "platform/UserDefaults.h"
#include "ui/UserDefaultsKeys.h"

namespace tovaro {

std::string_view rawValue(VeltaAppearanceMode mode)
{
    switch (mode) {
    case VeltaAppearanceMode::system:
        return "";
    case VeltaAppearanceMode::light:
        return "light";
    case VeltaAppearanceMode::dark:
        return "dark";
    }
    return "";
}

std::string_view label(VeltaAppearanceMode mode)
{
    switch (mode) {
    case VeltaAppearanceMode::system:
        return "跟随系统";
    case VeltaAppearanceMode::light:
        return "浅色";
    case VeltaAppearanceMode::dark:
        return "深色";
    }
    return "";
}

std::optional<PlatformAppearance> platformAppearance(VeltaAppearanceMode mode)
{
    switch (mode) {
    case VeltaAppearanceMode::system:
        return std::nullopt;
    case VeltaAppearanceMode::light:
        return PlatformAppearance::aqua;
    case VeltaAppearanceMode::dark:
        return PlatformAppearance::darkAqua;
    }
    return std::nullopt;
}

std::optional<ColorScheme> colorScheme(VeltaAppearanceMode mode)
{
    switch (mode) {
    case VeltaAppearanceMode::system:
        return std::nullopt;
    case VeltaAppearanceMode::light:
        return ColorScheme::light;
    case VeltaAppearanceMode::dark:
        return ColorScheme::dark;
    }
    return std::nullopt;
}

VeltaAppearanceMode loadVeltaAppearanceMode(const UserDefaults& defaults)
{
    auto stored = defaults.stringValue(defaultsKeys::veltaAppearance);
    // Compared exactly against the raw values, so a stored "Dark" or " dark" falls through to
    // system.
    if (stored == "light") return VeltaAppearanceMode::light;
    if (stored == "dark") return VeltaAppearanceMode::dark;
    return VeltaAppearanceMode::system;
}

void saveVeltaAppearanceMode(UserDefaults& defaults, VeltaAppearanceMode mode)
{
    // Round trip: saving dark writes "dark", which the next load returns as dark; saving system
    // writes "", which load maps back to system.
    defaults.setString(defaultsKeys::veltaAppearance, rawValue(mode));
}

} // namespace tovaro
