#pragma once

#include "core/RawValue.h"

#include <array>
#include <optional>
#include <string_view>

namespace tovaro {

// The sections of the settings page. The raw value is also the id.
enum class RemoteSettingsSection { audio, controls, permissions, general };

inline constexpr std::array<RemoteSettingsSection, 4> allRemoteSettingsSections{RemoteSettingsSection::audio,
    RemoteSettingsSection::controls, RemoteSettingsSection::permissions, RemoteSettingsSection::general};

std::string_view rawValue(RemoteSettingsSection section);
template <> inline std::span<const RemoteSettingsSection> allCases<RemoteSettingsSection>()
{
    return allRemoteSettingsSections;
}
std::string_view title(RemoteSettingsSection section);
// A system symbol name.
std::string_view symbol(RemoteSettingsSection section);
// Search words of the section, separated by single blanks.
std::string_view keywords(RemoteSettingsSection section);

} // namespace tovaro
