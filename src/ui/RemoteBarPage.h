#pragma once

#include "core/RawValue.h"

#include <array>
#include <optional>
#include <string_view>

namespace tovaro {

// The top-level pages of the popover and the settings window. The raw value is also the id.
enum class RemoteBarPage { overview, mappings, diagnostics, settings };

inline constexpr std::array<RemoteBarPage, 4> allRemoteBarPages{
    RemoteBarPage::overview, RemoteBarPage::mappings, RemoteBarPage::diagnostics, RemoteBarPage::settings};
inline constexpr std::array<RemoteBarPage, 3> primaryRemoteBarPages{
    RemoteBarPage::overview, RemoteBarPage::mappings, RemoteBarPage::diagnostics};

std::string_view rawValue(RemoteBarPage page);
template <> inline std::span<const RemoteBarPage> allCases<RemoteBarPage>()
{
    return allRemoteBarPages;
}
std::string_view title(RemoteBarPage page);
// A system symbol name.
std::string_view symbol(RemoteBarPage page);
// Only the settings page has a sub-list (its sections).
bool hasSublist(RemoteBarPage page);

} // namespace tovaro
