/*
 * Turns RemoteBarViewModel state into the plain display models of the menu bar popover: hero
 * status, chips, control tiles, audio route, permission rows, signals and footer chips. It also
 * carries out PopoverCommand values. A command either calls an optional view-model callback, opens
 * a page through onOpenPage, or edits AppConfig through config.modify and then reports the new
 * config through onConfigChanged. The open drawer tab is kept in UserDefaults, and a debug value
 * on the view model can override it. Apart from perform and toggleDrawer, the functions only read
 * their inputs.
 */
#include "ui/qt/MenuBarPopoverLogic.h"

#include "model/RemoteButtonCatalog.h"
#include "platform/UserDefaults.h"
#include "ui/RemoteBarViewModel.h"
#include "ui/RemoteBarViewModelTexts.h"
#include "ui/UserDefaultsKeys.h"
#include "ui/qt/MenuBarPopoverTexts.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace tovaro {

namespace texts = popoverTexts;

namespace {

// The config is changed first and the callback then receives the updated value; with no
// onConfigChanged set, the change is still stored but nobody is told.
void changeConfig(RemoteBarViewModel& viewModel, void (*edit)(AppConfig&))
{
    viewModel.config.modify(edit);
    if (viewModel.onConfigChanged) viewModel.onConfigChanged(viewModel.config.get());
}

void openPage(RemoteBarViewModel& viewModel, RemoteBarPage page, std::optional<RemoteSettingsSection> section)
{
    if (viewModel.onOpenPage) viewModel.onOpenPage(page, section);
}

// Commands whose callback is unset do nothing, with no error.
void call(const std::function<void()>& callback)
{
    if (callback) callback();
}

// The driver counts as present only while the view model holds a device name.
bool hasDriver(const RemoteBarViewModel& viewModel)
{
    return viewModel.blackHoleDeviceName->has_value();
}

} // namespace

void perform(RemoteBarViewModel& viewModel, PopoverCommand command)
{
    switch (command) {
    case PopoverCommand::openOverview:
        return openPage(viewModel, RemoteBarPage::overview, std::nullopt);
    case PopoverCommand::openMappings:
        return openPage(viewModel, RemoteBarPage::mappings, std::nullopt);
    case PopoverCommand::openDiagnostics:
        return openPage(viewModel, RemoteBarPage::diagnostics, std::nullopt);
    case PopoverCommand::openPermissions:
        return openPage(viewModel, RemoteBarPage::settings, RemoteSettingsSection::permissions);
    case PopoverCommand::openAudioSettings:
        return openPage(viewModel, RemoteBarPage::settings, RemoteSettingsSection::audio);
    case PopoverCommand::restartMonitors:
        return call(viewModel.onRestartMonitors);
    // The toggles flip their flag; enableBridge below only sets its flag to true and never turns
    // it off.
    case PopoverCommand::toggleMapping:
        return changeConfig(viewModel, [](AppConfig& config) { config.enabled = !config.enabled; });
    case PopoverCommand::toggleMouseMode:
        return changeConfig(viewModel, [](AppConfig& config) { config.mouseModeEnabled = !config.mouseModeEnabled; });
    case PopoverCommand::toggleAutoSwitch:
        return changeConfig(
            viewModel, [](AppConfig& config) { config.autoSwitchDefaultInput = !config.autoSwitchDefaultInput; });
    case PopoverCommand::installDriver:
        return call(viewModel.onInstallVirtualMicDriver);
    case PopoverCommand::enableBridge:
        return changeConfig(viewModel, [](AppConfig& config) { config.micBridgeEnabled = true; });
    case PopoverCommand::toggleManualMic:
        return call(viewModel.onToggleManualMic);
    case PopoverCommand::relaunchApp:
        return call(viewModel.onRelaunchApp);
    case PopoverCommand::requestAccessibility:
        return call(viewModel.onRequestAccessibility);
    case PopoverCommand::quit:
        return call(viewModel.onQuit);
    }
}

double popoverHeight(double fittingHeight, std::optional<double> visibleScreenHeight)
{
    // The popover may use the visible screen height minus 36, but never less than 320; with no
    // screen it may use 864. The fitting height is rounded up and kept at least 240. For example,
    // fitting 500.2 on a 700 screen gives min(664, 501) = 501, and fitting 1000 on a 300 screen
    // gives 320. Because the maximum is never below 320, the lower bound of 240 always fits.
    double maximum = visibleScreenHeight ? std::max(*visibleScreenHeight - 36, 320.0) : 864.0;
    return std::min(maximum, std::max(240.0, std::ceil(fittingHeight)));
}

bool isRemoteReachable(const RemoteBarViewModel& viewModel)
{
    return viewModel.deviceInfo->connected || viewModel.atvvState.get() == ATVVConnectionState::ready;
}

bool isMicLive(const RemoteBarViewModel& viewModel)
{
    return viewModel.isMicStreaming.get() || viewModel.isHandsFreeMicActive.get();
}

HeroStatus heroStatus(const RemoteBarViewModel& viewModel)
{
    HeroStatus status;
    bool live = isMicLive(viewModel);
    // The dot pulses while either mic path is live. Its tone falls back to success when the remote
    // is reachable and to muted otherwise.
    status.dotPulses = live;
    status.dotTone = live              ? PopoverTone::live
        : isRemoteReachable(viewModel) ? PopoverTone::success
                                       : PopoverTone::inkMuted;
    // A recently pressed key takes precedence over every other status. The first binding with that
    // code supplies the label; without one, the raw code is shown.
    if (const auto& code = viewModel.lastActiveCode.get()) {
        status.text = *code;
        for (const auto& binding : viewModel.config->bindings) {
            if (binding.code == *code) {
                status.text = binding.label;
                break;
            }
        }
        status.tone = PopoverTone::accentSoftFg;
        status.style = HeroStatus::Style::emphasised;
    } else if (viewModel.isMicStreaming.get()) {
        status.text = texts::streaming;
        status.tone = PopoverTone::live;
        status.style = HeroStatus::Style::emphasised;
    } else if (viewModel.deviceInfo->connected) {
        status.text = std::string(texts::connectedPrefix) + viewModel.deviceInfo->versionHex();
        status.tone = PopoverTone::inkSecondary;
        status.style = HeroStatus::Style::monospaced;
    } else if (viewModel.atvvState.get() == ATVVConnectionState::ready) {
        status.text = texts::atvvStandby;
        status.tone = PopoverTone::inkSecondary;
        status.style = HeroStatus::Style::plain;
    } else {
        status.text = texts::asleep;
        status.tone = PopoverTone::inkMuted;
        status.style = HeroStatus::Style::small;
    }
    return status;
}

std::optional<BatteryChip> batteryChip(const RemoteBarViewModel& viewModel)
{
    const auto& battery = viewModel.deviceInfo->batteryPercent;
    if (!battery) return std::nullopt;
    // Out-of-range readings are clamped before display, so 150 shows as 100. The low flag covers
    // 20 and below (20 is low, 21 is not).
    int percent = std::clamp(*battery, 0, 100);
    return BatteryChip{percent, percent < 21};
}

std::optional<DetailChip> detailChip(const RemoteBarViewModel& viewModel)
{
    const auto& device = viewModel.deviceInfo.get();
    // Firmware text takes precedence and is reported even while disconnected; it is the only chip
    // whose second field is true.
    if (!device.firmware.empty()) return DetailChip{std::string(texts::firmwarePrefix) + device.firmware, true};
    if (!device.connected) return std::nullopt;
    if (viewModel.isVendrelDriverActive.get()) return DetailChip{std::string(texts::ownDriver), false};
    if (const auto& name = viewModel.blackHoleDeviceName.get()) return DetailChip{*name, false};
    return DetailChip{std::string(texts::noVirtualMic), false};
}

std::vector<MoreMenuEntry> popoverMoreEntries()
{
    return {
        {"permissions", texts::morePermissions, "shield", PopoverCommand::openPermissions},
        {"settings", texts::moreSettings, "gearshape", PopoverCommand::openAudioSettings},
        {"mappings", texts::moreMappings, "slider.horizontal.3", PopoverCommand::openMappings},
        {"sep-1", {}, {}, std::nullopt},
        {"restart", texts::moreRestart, "arrow.clockwise", PopoverCommand::restartMonitors},
    };
}

ControlTile mappingTile(const RemoteBarViewModel& viewModel)
{
    ControlTile tile;
    bool enabled = viewModel.config->enabled;
    tile.title = texts::mappingTile;
    tile.symbol = "command";
    tile.subtitle = enabled ? texts::mappingRunning : texts::mappingPaused;
    tile.active = enabled;
    tile.command = PopoverCommand::toggleMapping;
    return tile;
}

ControlTile mouseTile(const RemoteBarViewModel& viewModel)
{
    ControlTile tile;
    bool on = viewModel.config->mouseModeEnabled;
    tile.title = texts::mouseTile;
    tile.symbol = "cursorarrow.motionlines";
    tile.subtitle = on ? texts::mouseOn : texts::mouseOff;
    tile.active = on;
    tile.tint = PopoverTone::mint;
    tile.command = PopoverCommand::toggleMouseMode;
    return tile;
}

ControlTile micTile(const RemoteBarViewModel& viewModel)
{
    ControlTile tile;
    bool driver = hasDriver(viewModel);
    bool live = isMicLive(viewModel);
    bool ready = viewModel.atvvState.get() == ATVVConnectionState::ready;
    tile.title = texts::micTile;
    // With no driver the tile offers a download; otherwise the mic symbol is filled while live.
    tile.symbol = !driver ? "square.and.arrow.down" : live ? "mic.fill" : "mic";
    // The subtitle checks its conditions in priority order, with installing first, so an install
    // in progress hides every other hint.
    if (viewModel.isInstallingVirtualMic.get())
        tile.subtitle = texts::micInstalling;
    else if (!driver)
        tile.subtitle = texts::micInstallDriver;
    else if (!viewModel.config->micBridgeEnabled)
        tile.subtitle = texts::micBridgeOff;
    else if (live)
        tile.subtitle = texts::micStop;
    else if (ready)
        tile.subtitle = texts::micStart;
    else
        tile.subtitle = texts::micWaiting;
    tile.active = live;
    tile.tint = live ? PopoverTone::live : driver ? PopoverTone::inkSecondary : PopoverTone::accent;
    tile.disabled = viewModel.isInstallingVirtualMic.get();
    // The level meter is scaled by 2.4 and kept within [0.08, 1]: level 0 gives 0.08, 0.2 gives
    // 0.48, and 0.5 or more gives 1.
    tile.level = std::clamp(static_cast<double>(viewModel.micLevel.get()) * 2.4, 0.08, 1.0);
    // The command follows the setup steps in order: install the driver, enable the bridge, open
    // audio settings while ATVV is not ready, and only then toggle the mic. A live mic with ATVV
    // not ready therefore opens settings rather than stopping.
    if (!driver)
        tile.command = PopoverCommand::installDriver;
    else if (!viewModel.config->micBridgeEnabled)
        tile.command = PopoverCommand::enableBridge;
    else if (!ready)
        tile.command = PopoverCommand::openAudioSettings;
    else
        tile.command = PopoverCommand::toggleManualMic;
    return tile;
}

const BatchProfile* currentBatchProfile(const AppConfig& config)
{
    for (const auto& profile : RemoteButtonCatalog::batchProfiles()) {
        // A profile matches only when the bindings it would build equal the current bindings
        // exactly. Profiles without a builder are skipped, and each call rebuilds every
        // candidate's bindings.
        if (profile.makeBindings && profile.makeBindings() == config.bindings) return &profile;
    }
    return nullptr;
}

std::string_view profileShortName(const AppConfig& config)
{
    const BatchProfile* profile = currentBatchProfile(config);
    // Both a config that matches no profile and a matched profile with an unlisted id show as
    // custom.
    if (!profile) return texts::profileCustom;
    if (profile->id == "default") return texts::profileDefault;
    if (profile->id == "voxley-toggle") return texts::profileVoxleyToggle;
    if (profile->id == "voxley-ptt") return texts::profileVoxleyPushToTalk;
    if (profile->id == "media-present") return texts::profileMediaPresent;
    if (profile->id == "clear-all") return texts::profileClearAll;
    return texts::profileCustom;
}

ControlTile profileTile(const RemoteBarViewModel& viewModel)
{
    ControlTile tile;
    tile.title = texts::profileTile;
    tile.symbol = "square.stack.3d.up.fill";
    tile.subtitle = profileShortName(viewModel.config.get());
    // The profile tile sets no command; it opens a menu instead.
    tile.opensMenu = true;
    return tile;
}

AudioRoute audioRoute(const RemoteBarViewModel& viewModel)
{
    AudioRoute route;
    // While streaming, the route names the device, or a generic virtual mic text if there is none.
    // Otherwise it shows the system's current default input.
    if (viewModel.isMicStreaming.get())
        route.path = viewModel.blackHoleDeviceName->value_or(std::string(texts::routeVirtualMic));
    else
        route.path = viewModel.currentDefaultInputName.get();
    // The driver button appears only when some driver device is present but the app's own driver
    // is not installed. While an install runs it stays visible, relabelled and disabled.
    route.showsDriverButton = hasDriver(viewModel) && !viewModel.isVendrelDriverInstalled.get();
    route.driverButtonTitle
        = viewModel.isInstallingVirtualMic.get() ? texts::installingDriver : texts::switchToOwnDriver;
    route.driverButtonEnabled = !viewModel.isInstallingVirtualMic.get();
    route.autoSwitch = viewModel.config->autoSwitchDefaultInput;
    return route;
}

std::vector<PermissionRow> permissionRows(const RemoteBarViewModel& viewModel)
{
    std::vector<PermissionRow> rows;
    // Rows come in a fixed order: accessibility, Bluetooth, input monitoring, profile. When event
    // control is already granted, the button reads relaunch. Its command is relaunchApp only if
    // event posting is also not yet effective; otherwise it requests accessibility.
    if (!viewModel.isAccessibilityTrusted.get()) {
        bool onlyPostingMissing = viewModel.isEventControlGranted.get();
        rows.push_back({texts::accessibilityRow, viewModel.accessibilityStatusLabel(),
            onlyPostingMissing ? texts::relaunch : texts::authorize,
            onlyPostingMissing && !viewModel.isEventPostingEffective.get() ? PopoverCommand::relaunchApp
                                                                           : PopoverCommand::requestAccessibility,
            PopoverTone::warning});
    }
    if (viewModel.isBluetoothDenied())
        rows.push_back({texts::bluetoothRow, std::string(rawValue(viewModel.bluetoothPermission.get())),
            texts::openSettings, PopoverCommand::openPermissions, PopoverTone::danger});
    if (viewModel.needsInputMonitoringHint())
        rows.push_back({texts::inputMonitoringRow, std::string(rawValue(viewModel.inputMonitoringPermission.get())),
            texts::openSettings, PopoverCommand::openPermissions, PopoverTone::warning});
    if (viewModel.needsProfileHint())
        rows.push_back({texts::profileRow,
            std::string(
                viewModel.isLogRedacted.get() ? viewModelTexts::profileRedacted : viewModelTexts::profileNotInstalled),
            texts::openSettings, PopoverCommand::openPermissions, PopoverTone::warning});
    return rows;
}

std::string_view rawValue(PopoverDrawerTab tab)
{
    switch (tab) {
    case PopoverDrawerTab::none:
        return "none";
    case PopoverDrawerTab::keymap:
        return "keymap";
    case PopoverDrawerTab::signals:
        return "signals";
    }
    // A value outside the switch falls back to "none".
    return "none";
}

std::string storedDrawerTab(const UserDefaults& defaults)
{
    // A missing key reads as "none", so a fresh install starts with no drawer open.
    return defaults.stringValue(defaultsKeys::popoverDrawerTab).value_or(std::string(rawValue(PopoverDrawerTab::none)));
}

PopoverDrawerTab openDrawerTab(const RemoteBarViewModel& viewModel, const UserDefaults& defaults)
{
    // A debug value overrides the stored tab only if it parses as a tab; otherwise the stored
    // value is used. A stored value that does not parse also gives none.
    if (const auto& debug = viewModel.debugPopoverDrawer.get()) {
        if (auto tab = fromRawValue<PopoverDrawerTab>(*debug)) return *tab;
    }
    return fromRawValue<PopoverDrawerTab>(storedDrawerTab(defaults)).value_or(PopoverDrawerTab::none);
}

void toggleDrawer(RemoteBarViewModel& viewModel, UserDefaults& defaults, PopoverDrawerTab tab)
{
    // The open tab includes any debug override, which is then cleared so the stored value governs
    // afterwards. Choosing the tab that is already open stores none: with keymap open, toggling
    // keymap closes it, while toggling signals switches to signals.
    PopoverDrawerTab open = openDrawerTab(viewModel, defaults);
    viewModel.debugPopoverDrawer.set(std::nullopt);
    defaults.setString(defaultsKeys::popoverDrawerTab, rawValue(tab == open ? PopoverDrawerTab::none : tab));
    // The layout callback runs after the new value is stored, so a re-layout reads the new tab.
    if (viewModel.onPopoverLayoutChanged) viewModel.onPopoverLayoutChanged();
}

std::vector<ShortcutPill> cheatSheet(const AppConfig& config, DesktopFlavour flavour)
{
    std::vector<ShortcutPill> pills{
        {texts::voiceShortcut, std::string(RemoteButtonCatalog::voiceCode), {}},
        {texts::backShortcut, "0x0224", {}},
        {texts::homeShortcut, "0x0223", {}},
    };
    // Each pill shows the press action of the first binding for its code, rendered for the given
    // desktop flavour, or the no-binding text if no binding has that code.
    for (auto& pill : pills) {
        pill.summary = texts::noBinding;
        for (const auto& binding : config.bindings) {
            if (binding.code == pill.code) {
                pill.summary = binding.press.summary(flavour);
                break;
            }
        }
    }
    return pills;
}

std::string clockText(WallTime time)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    // localtime_r converts to local time, and "%H:%M:%S" yields eight characters, which fit the
    // 16-byte buffer with its terminator.
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

std::vector<SignalRow> recentSignals(const RemoteBarViewModel& viewModel)
{
    std::vector<SignalRow> rows;
    for (const auto& entry : viewModel.logs.get()) {
        // At most four rows, taken from the front of the log in the order the log stores them.
        if (rows.size() == 4) break;
        rows.push_back({clockText(entry.timestamp), entry.code, entry.event, entry.actionSummary, entry.isWarning});
    }
    return rows;
}

std::vector<FooterChip> footerChips(const RemoteBarViewModel& viewModel)
{
    // ATVV is green when ready, a warning only when Bluetooth is denied, and faint otherwise. The
    // key channel chip likewise warns only when the log is redacted.
    PopoverTone atvv = viewModel.atvvState.get() == ATVVConnectionState::ready ? PopoverTone::success
        : viewModel.isBluetoothDenied()                                        ? PopoverTone::warning
                                                                               : PopoverTone::inkMutedFaint;
    PopoverTone channel = viewModel.isNormalKeyChannelHealthy() ? PopoverTone::success
        : viewModel.isLogRedacted.get()                         ? PopoverTone::warning
                                                                : PopoverTone::inkMutedFaint;
    return {
        {std::string(texts::axChip),
            viewModel.isAccessibilityTrusted.get() ? PopoverTone::success : PopoverTone::warning},
        {std::string(texts::atvvChip), atvv},
        {viewModel.normalKeyChannelLabel(), channel},
    };
}

PopoverLayoutKey popoverLayoutKey(const RemoteBarViewModel& viewModel)
{
    // The key holds the three values computed here: mapping enabled, the profile hint, and whether
    // any permission row exists. The last one builds every permission row just to test for
    // emptiness.
    return {viewModel.config->enabled, viewModel.needsProfileHint(), !permissionRows(viewModel).empty()};
}

} // namespace tovaro
