#pragma once

#include "model/AppConfig.h"
#include "model/ButtonBinding.h"
#include "model/DesktopFlavour.h"
#include "ui/RemoteBarPage.h"
#include "ui/RemoteSettingsSection.h"
#include "ui/SignalLogEntry.h"
#include "ui/SystemPermissionState.h"
#include "ui/VeltaAppearanceMode.h"
#include "ui/qt/MenuBarPopoverLogic.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

class RemoteBarViewModel;

// What the settings window decides, as plain functions of the view model and its own state: which
// rows, texts and colour roles it shows. The widgets draw these and write through the view model.

// Dark for the dark mode, light for the light mode, the desktop's scheme for system.
bool isEffectivelyDark(VeltaAppearanceMode mode, bool systemDark);

// --- Window state --------------------------------------------------------------------------------
// The window's own state, kept while the window lives (also across a change of appearance, which
// rebuilds the controls).
struct SettingsWindowState {
    std::string mappingCategoryFilter = "all"; // all, core, nav, media, sys
    std::string mappingQuery;
    std::optional<std::string> scrollTargetCode;
    std::string diagChannelFilter = "all"; // all, iohid, btle, atvv, sys
    bool copiedDiagRecently = false;
    std::string settingsQuery;
    std::optional<std::string> hoveredRailID;
};

struct FilterOption {
    std::string_view value;
    std::string_view title;
};
// The mappings page's category filter and the diagnostics page's channel filter, in order.
std::span<const FilterOption> mappingCategoryFilters();
std::span<const FilterOption> diagnosticsChannelFilters();

// --- Mappings --------------------------------------------------------------------------------------
// The bindings the mappings page lists, in configuration order: those of the filter's category
// ("core" voxley, "nav" navigation, "media", "sys" system, anything else all) whose label, code,
// press summary or long-press summary contains the query (trimmed, case ignored).
std::vector<ButtonBinding> filteredBindings(
    const AppConfig& config, std::string_view filter, std::string_view query, DesktopFlavour flavour);
// "N / M 颗按键".
std::string mappingCountText(std::size_t shown, std::size_t total);
// "长按（≥ 550 ms）".
std::string longPressColumnTitle(std::int64_t longPressMs);
// The code under a button's label; the voice key names its voice service.
std::string codeCaption(const std::string& code);
// The permission strip's message while a permission issue exists.
std::optional<std::string_view> permissionNotice(const RemoteBarViewModel& viewModel);
// The strip above the mappings: a change that can be undone comes first (its action undoes it),
// then a problem of the configuration file (its action shows the file), then a permission issue
// (its action opens the permissions).
struct MappingsNotice {
    enum class Action { permissions, configFile, undo };
    std::string text;
    Action action = Action::permissions;
    bool operator==(const MappingsNotice&) const = default;
};
std::optional<MappingsNotice> mappingsNotice(const RemoteBarViewModel& viewModel);

// --- Overview --------------------------------------------------------------------------------------
struct ProfileItem {
    std::string id;
    std::string title;
    bool checked;
};
// One item per batch profile, checked when its bindings are the configuration's.
std::vector<ProfileItem> batchProfileItems(const AppConfig& config);

struct OverviewMoreEntry {
    std::string_view id;
    std::string_view title; // empty for the separator
    std::string_view symbol;
};
// The "更多" menu: the picture entries only for the picture files that exist.
std::vector<OverviewMoreEntry> overviewMoreEntries(bool pngExists, bool svgExists);

// The microphone pill: "停止收音" while the microphone is live, otherwise `idleTitle`; enabled
// with the voice service ready and a virtual microphone known.
std::string_view micPillTitle(const RemoteBarViewModel& viewModel, std::string_view idleTitle);
bool micPillEnabled(const RemoteBarViewModel& viewModel);

struct PulseStrip {
    bool connected;
    std::string deviceValue; // "已连接 80%", "未连接"
    bool streaming;
    std::string inputTitle;
    std::string inputValue;
    std::string longPressValue; // "550"
    bool permissionIssue;
};
PulseStrip pulseStrip(const RemoteBarViewModel& viewModel);

// --- Diagnostics -----------------------------------------------------------------------------------
// The rows of the channel filter ("iohid", "btle", "atvv", "sys"; anything else all of them).
std::vector<SignalLogEntry> filteredLogs(const std::vector<SignalLogEntry>& logs, std::string_view filter);

struct MetricCell {
    std::string_view label;
    std::string value;
    PopoverTone tone = PopoverTone::text;
    std::optional<PopoverTone> dot;
    bool flagged = false;
};
// Two rows of four.
std::vector<MetricCell> diagnosticsMetrics(const RemoteBarViewModel& viewModel);
// The DC offset matters above 0.25 once audio arrived.
bool isDCOffsetFlagged(const RemoteBarViewModel& viewModel);
// "%.1f×" and "%.0f%%" of a fraction.
std::string gainText(double gain);
std::string percentText(double fraction);
std::string clockTime(WallTime time);

enum class RailBadge { none, live, warning };
// The diagnostics button: live while the microphone streams, a warning while the log is redacted.
RailBadge diagnosticsBadge(const RemoteBarViewModel& viewModel);

// --- Settings page ---------------------------------------------------------------------------------
// The given sections whose title or keywords contain the query (trimmed, case ignored); all of
// them for an empty query.
std::vector<RemoteSettingsSection> matchingSections(
    std::span<const RemoteSettingsSection> sections, std::string_view query);
struct SettingsNavGroup {
    std::string_view header;
    std::vector<RemoteSettingsSection> sections;
};
// The navigation column's groups, each with its matching sections; a group without any is left out.
std::vector<SettingsNavGroup> settingsNavGroups(std::string_view query);

// The gain as stored: the slider's value rounded to one decimal.
double roundedGain(double sliderValue);
// The long-press threshold as stored: the slider's value without its fraction.
std::int64_t longPressFromSlider(double sliderValue);

struct DriverBadge {
    std::string_view text;
    PopoverTone tone;
};
DriverBadge driverBadge(const RemoteBarViewModel& viewModel);
// The virtual microphone's name, or "虚拟麦".
std::string virtualMicName(const RemoteBarViewModel& viewModel);
// The gain, and the DC offset once audio packets arrived.
std::string gainHint(const RemoteBarViewModel& viewModel);
// The fallback menu's label: the chosen device or the automatic choice.
std::string fallbackLabel(const AppConfig& config);

struct PermissionButton {
    std::string_view title;
    bool primary = false; // a pill instead of a glass button
    std::string_view callback; // the view-model callback's name without "on"
    bool disabled = false;
    bool operator==(const PermissionButton&) const = default;
};
// The driver's buttons, in the audio section and the components card alike.
std::vector<PermissionButton> driverButtons(const RemoteBarViewModel& viewModel);
// Raises the view-model callback a settings button names (an unset callback is skipped).
void raiseSettingsCallback(RemoteBarViewModel& viewModel, std::string_view callback);
struct PermissionRowInfo {
    std::string_view title;
    std::string tag;
    std::string_view hint;
    std::string status;
    bool healthy;
    std::vector<PermissionButton> buttons;
};
// The rows of the "系统权限" card and of the "系统组件" card.
std::vector<PermissionRowInfo> systemPermissionRows(const RemoteBarViewModel& viewModel);
std::vector<PermissionRowInfo> componentRows(const RemoteBarViewModel& viewModel);
// "已连接 · name" while connected.
std::optional<std::string> pairingStatus(const RemoteBarViewModel& viewModel);

} // namespace tovaro
