#pragma once

#include "core/RawValue.h"
#include "model/AppConfig.h"
#include "model/BatchProfile.h"
#include "model/DesktopFlavour.h"
#include "platform/WallClock.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

class RemoteBarViewModel;
class UserDefaults;

// What the popover decides, as plain functions of the view model: texts, colour roles, which rows
// and tiles exist, and what each control does. The widgets only draw these and call perform().

// Colour roles the popover picks from its palette.
enum class PopoverTone {
    text,
    inkSecondary,
    inkMuted,
    inkMutedFaint, // inkMuted at 45 %: a channel with no known state
    accent,
    accentSoftFg,
    live,
    success,
    warning,
    danger,
    mint, // the mint role in dark appearance, #0F9D85 in light
};

// Everything a popover control can ask for. Opening pages and sections goes through onOpenPage;
// toggles change the configuration and then raise onConfigChanged with all of it.
enum class PopoverCommand {
    openOverview,
    openMappings,
    openDiagnostics,
    openPermissions,
    openAudioSettings,
    restartMonitors,
    toggleMapping,
    toggleMouseMode,
    toggleAutoSwitch,
    installDriver,
    enableBridge,
    toggleManualMic,
    relaunchApp,
    requestAccessibility,
    quit,
};

void perform(RemoteBarViewModel& viewModel, PopoverCommand command);

inline constexpr double popoverWidth = 348;

// The popover's height for content of `fittingHeight` on a screen whose visible area is
// `visibleScreenHeight` high: min(max(visible − 36, 320), max(240, content rounded up)); with no
// screen at all the maximum is 864.
double popoverHeight(double fittingHeight, std::optional<double> visibleScreenHeight);

// The remote is there (HID) or its voice service is ready.
bool isRemoteReachable(const RemoteBarViewModel& viewModel);
// The microphone streams or a hands-free session is open.
bool isMicLive(const RemoteBarViewModel& viewModel);

// --- Hero card ---------------------------------------------------------------------------------
struct HeroStatus {
    enum class Style { emphasised, monospaced, plain, small };
    std::string text;
    PopoverTone tone;
    Style style;
    PopoverTone dotTone;
    bool dotPulses;
};
HeroStatus heroStatus(const RemoteBarViewModel& viewModel);

struct BatteryChip {
    int percent; // clamped to 0…100
    bool low; // below 21 %: drawn in the warning colour
};
std::optional<BatteryChip> batteryChip(const RemoteBarViewModel& viewModel);

// The firmware chip, or else (when connected) the virtual microphone's chip.
struct DetailChip {
    std::string text;
    bool firmware;
};
std::optional<DetailChip> detailChip(const RemoteBarViewModel& viewModel);

struct MoreMenuEntry {
    std::string id;
    std::string_view title; // empty for the separator
    std::string_view symbol;
    std::optional<PopoverCommand> command; // none for the separator
};
std::vector<MoreMenuEntry> popoverMoreEntries();

// --- Control grid ------------------------------------------------------------------------------
struct ControlTile {
    std::string_view title;
    std::string symbol;
    std::string subtitle;
    bool active = false;
    PopoverTone tint = PopoverTone::accent;
    bool disabled = false;
    std::optional<double> level; // the microphone's level bar, 0.08…1
    bool opensMenu = false; // the profile tile: a menu instead of a command
    std::optional<PopoverCommand> command;
};
ControlTile mappingTile(const RemoteBarViewModel& viewModel);
ControlTile mouseTile(const RemoteBarViewModel& viewModel);
ControlTile micTile(const RemoteBarViewModel& viewModel);
ControlTile profileTile(const RemoteBarViewModel& viewModel);

// The first batch profile whose bindings equal the configuration's, or none.
const BatchProfile* currentBatchProfile(const AppConfig& config);
std::string_view profileShortName(const AppConfig& config);

// --- Audio route strip ---------------------------------------------------------------------------
struct AudioRoute {
    std::string path; // elided in the middle when drawn
    bool showsDriverButton;
    std::string_view driverButtonTitle;
    bool driverButtonEnabled;
    bool autoSwitch;
};
AudioRoute audioRoute(const RemoteBarViewModel& viewModel);

// --- Permission banner -------------------------------------------------------------------------
struct PermissionRow {
    std::string_view title;
    std::string status;
    std::string_view button;
    PopoverCommand command;
    PopoverTone dot;
};
// One row per issue; the banner shows only when there is one.
std::vector<PermissionRow> permissionRows(const RemoteBarViewModel& viewModel);

// --- Drawer ------------------------------------------------------------------------------------
enum class PopoverDrawerTab { none, keymap, signals };
std::string_view rawValue(PopoverDrawerTab tab);
template <> inline std::span<const PopoverDrawerTab> allCases<PopoverDrawerTab>()
{
    static constexpr PopoverDrawerTab all[] = {PopoverDrawerTab::none, PopoverDrawerTab::keymap, PopoverDrawerTab::signals};
    return all;
}

// The remembered tab (user defaults "popoverDrawerTab", "none" when absent).
std::string storedDrawerTab(const UserDefaults& defaults);
// The open tab: the view model's debugPopoverDrawer when it names a tab, otherwise the stored
// one; anything else means none.
PopoverDrawerTab openDrawerTab(const RemoteBarViewModel& viewModel, const UserDefaults& defaults);
// A drawer pill: clears debugPopoverDrawer, closes the open tab or opens another (stored), and
// raises onPopoverLayoutChanged.
void toggleDrawer(RemoteBarViewModel& viewModel, UserDefaults& defaults, PopoverDrawerTab tab);

struct ShortcutPill {
    std::string_view label;
    std::string code;
    std::string summary; // of the press action, or "—" without a binding
    bool operator==(const ShortcutPill&) const = default;
};
// Action texts in the desktop's conventions.
std::vector<ShortcutPill> cheatSheet(const AppConfig& config, DesktopFlavour flavour = DesktopFlavour::macOS);

struct SignalRow {
    std::string time; // "HH:mm:ss", local time
    std::string code;
    std::string event;
    std::string summary;
    bool warning;
    bool operator==(const SignalRow&) const = default;
};
// The four newest log rows.
std::vector<SignalRow> recentSignals(const RemoteBarViewModel& viewModel);
std::string clockText(WallTime time);

// --- Footer ------------------------------------------------------------------------------------
struct FooterChip {
    std::string label;
    PopoverTone dot;
};
std::vector<FooterChip> footerChips(const RemoteBarViewModel& viewModel);

// The inputs whose change re-sizes the popover (the drawer's tab raises the change itself).
struct PopoverLayoutKey {
    bool enabled;
    bool needsProfileHint;
    bool permissionBanner;
    bool operator==(const PopoverLayoutKey&) const = default;
};
PopoverLayoutKey popoverLayoutKey(const RemoteBarViewModel& viewModel);

} // namespace tovaro
