/*
 * Turns the view model's state and the window's own filters and queries into the rows, texts,
 * colour roles and button lists that the settings window's pages show. Each function reads its
 * inputs and returns fresh values, so any of them can be called again whenever the view model
 * changes, in any order. Search helpers fold the trimmed query once and then fold each field they
 * test against it. Buttons carry a callback name rather than a function, and raiseSettingsCallback
 * turns that name into the view-model callback it raises.
 */
#include "ui/qt/SettingsWindowLogic.h"

#include "core/Text.h"
#include "model/KeymapFormatter.h"
#include "model/RemoteButtonCatalog.h"
#include "ui/RemoteBarViewModel.h"
#include "ui/qt/SettingsWindowTexts.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace tovaro {

namespace texts = settingsTexts;

namespace {

// Writes one double through a printf format into a 64-byte buffer; snprintf cuts longer output
// short, so the result never holds more than 63 characters.
std::string formatted(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Only the haystack is folded here, so the needle must already be case-folded; every caller folds
// its trimmed query once before the loop.
bool contains(std::string_view haystack, std::string_view folded)
{
    return text::caseFolded(haystack).find(folded) != std::string::npos;
}

constexpr std::array<FilterOption, 5> categoryFilters{{
    {"all", texts::filterAll},
    {"core", texts::filterCore},
    {"nav", texts::filterNav},
    {"media", texts::filterMedia},
    {"sys", texts::filterSys},
}};

constexpr std::array<FilterOption, 5> channelFilters{{
    {"all", texts::channelAll},
    {"iohid", texts::channelIohid},
    {"btle", texts::channelBtle},
    {"atvv", texts::channelAtvv},
    {"sys", texts::channelSystem},
}};

// "all" and any unknown value give no category, which filteredBindings reads as "no category
// constraint" rather than "match nothing".
std::optional<KeymapCategory> categoryForFilter(std::string_view filter)
{
    if (filter == "core") return KeymapCategory::voxley;
    if (filter == "nav") return KeymapCategory::navigation;
    if (filter == "media") return KeymapCategory::media;
    if (filter == "sys") return KeymapCategory::system;
    return std::nullopt;
}

// As with categories, an empty result means every channel; "sys" maps to the system channel here
// and to the system category above.
std::optional<SignalChannel> channelForFilter(std::string_view filter)
{
    if (filter == "iohid") return SignalChannel::iohid;
    if (filter == "btle") return SignalChannel::btleLog;
    if (filter == "atvv") return SignalChannel::atvv;
    if (filter == "sys") return SignalChannel::system;
    return std::nullopt;
}

} // namespace

// The system case breaks out of the switch, so it and any value outside the three listed all fall
// through to the desktop's own scheme.
bool isEffectivelyDark(VeltaAppearanceMode mode, bool systemDark)
{
    switch (mode) {
    case VeltaAppearanceMode::dark:
        return true;
    case VeltaAppearanceMode::light:
        return false;
    case VeltaAppearanceMode::system:
        break;
    }
    return systemDark;
}

std::span<const FilterOption> mappingCategoryFilters()
{
    return categoryFilters;
}

std::span<const FilterOption> diagnosticsChannelFilters()
{
    return channelFilters;
}

// --- Mappings ----------------------------------------------------------------------------------

std::vector<ButtonBinding> filteredBindings(
    const AppConfig& config, std::string_view filter, std::string_view query, DesktopFlavour flavour)
{
    // The query is trimmed and folded once; for example "  Vol " becomes the folded "vol", and an
    // all-blank query becomes empty and matches every binding.
    std::string q = text::caseFolded(text::trimmed(query));
    auto wanted = categoryForFilter(filter);
    std::vector<ButtonBinding> out;
    for (const ButtonBinding& binding : config.bindings) {
        if (wanted) {
            // A binding's category comes from KeymapFormatter, with the default for its code
            // passed as the fallback, so the filter and the keymap agree on each button's
            // category.
            auto category = KeymapFormatter::category(&binding, KeymapFormatter::defaultCategory(binding.code));
            if (category != *wanted) continue;
        }
        // The long-press summary is tested only when a long press is set; the summaries depend on
        // the desktop flavour, so the same query can match differently per desktop.
        bool matches = q.empty() || contains(binding.label, q) || contains(binding.code, q)
            || contains(binding.press.summary(flavour), q)
            || (binding.longPress && contains(binding.longPress->summary(flavour), q));
        if (matches) out.push_back(binding);
    }
    return out;
}

std::string mappingCountText(std::size_t shown, std::size_t total)
{
    // Shown count, separator, total, suffix: 3 shown of 12 gives "3" + separator + "12" + suffix.
    return std::to_string(shown) + std::string(texts::countSeparator) + std::to_string(total)
        + std::string(texts::countSuffix);
}

std::string longPressColumnTitle(std::int64_t longPressMs)
{
    return std::string(texts::columnLongPressPrefix) + std::to_string(longPressMs)
        + std::string(texts::columnLongPressSuffix);
}

std::string codeCaption(const std::string& code)
{
    // Only the exact voice code is replaced; every other code is shown as it stands.
    return code == RemoteButtonCatalog::voiceCode ? std::string(texts::voiceCaption) : code;
}

std::optional<std::string_view> permissionNotice(const RemoteBarViewModel& viewModel)
{
    // Checked in order, so the first failing condition picks the message; when an issue exists but
    // none of the first three apply, the profile notice is the one left.
    if (!viewModel.hasPermissionIssue()) return std::nullopt;
    if (!viewModel.isEventControlGranted.get()) return texts::noticeNoAccessibility;
    if (!viewModel.isEventPostingEffective.get()) return texts::noticeRelaunch;
    if (viewModel.atvvState.get() == ATVVConnectionState::unauthorized) return texts::noticeBluetooth;
    return texts::noticeProfile;
}

std::optional<MappingsNotice> mappingsNotice(const RemoteBarViewModel& viewModel)
{
    // A pending undo hides any configuration problem or permission issue until it is gone.
    if (const auto& undo = viewModel.configUndo.get()) return MappingsNotice{*undo, MappingsNotice::Action::undo};
    const auto& problems = viewModel.configProblems.get();
    if (!problems.empty()) {
        // Only the first problem is spelled out; with two or more, the "more" suffix is appended
        // once, whatever the count.
        std::string text = std::string(texts::noticeConfigPrefix) + problems.front();
        if (problems.size() > 1) text += texts::noticeConfigMoreSuffix;
        return MappingsNotice{std::move(text), MappingsNotice::Action::configFile};
    }
    // The permission notice keeps the default action, permissions.
    if (auto notice = permissionNotice(viewModel)) return MappingsNotice{std::string(*notice)};
    return std::nullopt;
}

// --- Overview ----------------------------------------------------------------------------------

std::vector<ProfileItem> batchProfileItems(const AppConfig& config)
{
    std::vector<ProfileItem> items;
    for (const BatchProfile& profile : RemoteButtonCatalog::batchProfiles())
        items.push_back({profile.id, profile.title, profile.makeBindings() == config.bindings});
    return items;
}

std::vector<OverviewMoreEntry> overviewMoreEntries(bool pngExists, bool svgExists)
{
    // The preview is always first; with neither picture file present the menu has four entries:
    // preview, separator, import and export.
    std::vector<OverviewMoreEntry> entries{{"preview", texts::openPreview, texts::openPreviewSymbol}};
    if (pngExists) entries.push_back({"export-png", texts::exportPNG, texts::exportPNGSymbol});
    if (svgExists) entries.push_back({"export-svg", texts::exportSVG, texts::exportSVGSymbol});
    // The separator is recognised by its empty title and symbol.
    entries.push_back({"sep-cfg", "", ""});
    entries.push_back({"import-json", texts::importJSON, texts::importJSONSymbol});
    entries.push_back({"export-json", texts::exportJSON, texts::exportJSONSymbol});
    return entries;
}

std::string_view micPillTitle(const RemoteBarViewModel& viewModel, std::string_view idleTitle)
{
    return isMicLive(viewModel) ? texts::micStop : idleTitle;
}

bool micPillEnabled(const RemoteBarViewModel& viewModel)
{
    // Both conditions must hold; a ready voice service without a known virtual microphone leaves
    // the pill disabled.
    return viewModel.atvvState.get() == ATVVConnectionState::ready && viewModel.blackHoleDeviceName->has_value();
}

PulseStrip pulseStrip(const RemoteBarViewModel& viewModel)
{
    PulseStrip strip;
    const RemoteDeviceInfo& device = viewModel.deviceInfo.get();
    strip.connected = device.connected;
    if (device.connected) {
        strip.deviceValue = std::string(texts::connected);
        // The battery is appended only when reported: 80 gives the connected text, a space, "80"
        // and the percent text.
        if (device.batteryPercent)
            strip.deviceValue += " " + std::to_string(*device.batteryPercent) + std::string(texts::percent);
    } else {
        strip.deviceValue = std::string(texts::disconnected);
    }
    strip.streaming = viewModel.isMicStreaming.get();
    if (strip.streaming) {
        strip.inputTitle = std::string(texts::streamingInput);
        // While streaming, the input shows the virtual microphone's name, or the fallback text
        // when none is known.
        strip.inputValue = viewModel.blackHoleDeviceName->value_or(std::string(texts::virtualMicFallback));
    } else {
        strip.inputTitle = std::string(texts::defaultInput);
        strip.inputValue = viewModel.currentDefaultInputName.get();
    }
    strip.longPressValue = std::to_string(viewModel.config->longPressMs);
    strip.permissionIssue = viewModel.hasPermissionIssue();
    return strip;
}

// --- Diagnostics -------------------------------------------------------------------------------

std::vector<SignalLogEntry> filteredLogs(const std::vector<SignalLogEntry>& logs, std::string_view filter)
{
    auto channel = channelForFilter(filter);
    // An unknown or "all" filter returns a full copy of the logs.
    if (!channel) return logs;
    std::vector<SignalLogEntry> out;
    for (const SignalLogEntry& row : logs)
        if (row.channel == *channel) out.push_back(row);
    return out;
}

bool isDCOffsetFlagged(const RemoteBarViewModel& viewModel)
{
    // Flagged only when the offset is strictly above 0.25 and at least one audio packet has
    // arrived.
    return viewModel.micDCOffset.get() > 0.25f && viewModel.audioPacketCount.get() > 0;
}

std::string gainText(double gain)
{
    // One decimal and the multiplication sign; 1.5 gives "1.5×".
    return formatted("%.1f×", gain);
}

std::string percentText(double fraction)
{
    // A fraction in, whole percent out; 0.3 gives "30%", the doubled percent sign printing a
    // single one.
    return formatted("%.0f%%", fraction * 100);
}

std::string clockTime(WallTime time)
{
    return clockText(time);
}

namespace {

// Plain text tone, no dot and not flagged unless the caller says otherwise.
MetricCell metric(std::string_view label, std::string value, PopoverTone tone = PopoverTone::text,
    std::optional<PopoverTone> dot = std::nullopt, bool flagged = false)
{
    return MetricCell{label, std::move(value), tone, dot, flagged};
}

} // namespace

// Builds eight cells in a fixed order: connection, chip, firmware with battery, protocol, IOHID
// packets, decoded packets, redacted count and audio.
std::vector<MetricCell> diagnosticsMetrics(const RemoteBarViewModel& viewModel)
{
    const RemoteDeviceInfo& device = viewModel.deviceInfo.get();
    // Empty device strings show the "none" text so a cell never shows a bare joiner.
    auto orNone = [](const std::string& value) { return value.empty() ? std::string(texts::none) : value; };
    auto count = [](std::int64_t value) { return std::to_string(value); };
    std::vector<MetricCell> cells;
    cells.push_back(
        metric(texts::metricConnection, std::string(device.connected ? texts::connected : texts::disconnected),
            device.connected ? PopoverTone::success : PopoverTone::inkMuted));
    cells.push_back(
        metric(texts::metricChip, orNone(device.manufacturer) + std::string(texts::joiner) + device.versionHex()));
    std::string battery = device.batteryPercent ? std::to_string(*device.batteryPercent) + std::string(texts::percent)
                                                : std::string(texts::none);
    cells.push_back(metric(texts::metricFirmware, orNone(device.firmware) + std::string(texts::joiner) + battery));
    PopoverTone voiceDot = PopoverTone::inkMuted;
    // The protocol cell's dot follows the voice connection: ready green, searching accent,
    // unauthorized or Bluetooth off warning, any other state muted.
    switch (viewModel.atvvState.get()) {
    case ATVVConnectionState::ready:
        voiceDot = PopoverTone::success;
        break;
    case ATVVConnectionState::searching:
        voiceDot = PopoverTone::accent;
        break;
    case ATVVConnectionState::unauthorized:
    case ATVVConnectionState::bluetoothOff:
        voiceDot = PopoverTone::warning;
        break;
    default:
        break;
    }
    cells.push_back(metric(texts::metricProtocol, viewModel.atvvCapsSummary.get(), PopoverTone::text, voiceDot));
    std::int64_t iohid = viewModel.iohidPacketCount.get();
    // The IOHID cell stays muted until the first packet and turns to success after it.
    cells.push_back(
        metric(texts::metricIohid, count(iohid), iohid == 0 ? PopoverTone::inkMuted : PopoverTone::success));
    cells.push_back(metric(texts::metricDecoded, count(viewModel.decodedLogPacketCount.get())));
    cells.push_back(metric(texts::metricRedacted, count(viewModel.redactedCount.get())));
    // This cell is flagged from the offset alone, above 0.25, without looking at the packet count.
    bool flagged = viewModel.micDCOffset.get() > 0.25f;
    cells.push_back(metric(texts::metricAudio,
        count(viewModel.audioPacketCount.get()) + std::string(texts::joiner) + percentText(viewModel.micDCOffset.get()),
        flagged ? PopoverTone::warning : PopoverTone::text, std::nullopt, flagged));
    return cells;
}

RailBadge diagnosticsBadge(const RemoteBarViewModel& viewModel)
{
    // Streaming is checked first, so a live microphone hides the redaction warning.
    if (viewModel.isMicStreaming.get()) return RailBadge::live;
    if (viewModel.isLogRedacted.get()) return RailBadge::warning;
    return RailBadge::none;
}

// --- Settings page -----------------------------------------------------------------------------

std::vector<RemoteSettingsSection> matchingSections(
    std::span<const RemoteSettingsSection> sections, std::string_view query)
{
    std::string q = text::caseFolded(text::trimmed(query));
    std::vector<RemoteSettingsSection> out;
    // Sections are copied by value; an empty query keeps all of them in their given order.
    for (RemoteSettingsSection section : sections)
        if (q.empty() || contains(title(section), q) || contains(keywords(section), q)) out.push_back(section);
    return out;
}

std::vector<SettingsNavGroup> settingsNavGroups(std::string_view query)
{
    // Two fixed groups: audio with controls, permissions with general.
    static constexpr std::array audioGroup{RemoteSettingsSection::audio, RemoteSettingsSection::controls};
    static constexpr std::array systemGroup{RemoteSettingsSection::permissions, RemoteSettingsSection::general};
    std::vector<SettingsNavGroup> groups;
    for (auto [header, sections] : {std::pair{texts::groupAudio, std::span<const RemoteSettingsSection>(audioGroup)},
             std::pair{texts::groupSystem, std::span<const RemoteSettingsSection>(systemGroup)}}) {
        auto matching = matchingSections(sections, query);
        // A group whose sections all miss the query is dropped; for a query that only the general
        // section matches, one group, the system one, is returned.
        if (!matching.empty()) groups.push_back({header, std::move(matching)});
    }
    return groups;
}

double roundedGain(double sliderValue)
{
    // Rounds half away from zero at one decimal: 1.26 becomes 12.6, then 13, then 1.3.
    return std::round(sliderValue * 10) / 10;
}

std::int64_t longPressFromSlider(double sliderValue)
{
    // The cast truncates toward zero, so 550.9 is stored as 550.
    return static_cast<std::int64_t>(sliderValue);
}

DriverBadge driverBadge(const RemoteBarViewModel& viewModel)
{
    // The order sets precedence: an install in progress outranks an active driver, which outranks
    // one only installed, which outranks a compatible device found without the driver.
    if (viewModel.isInstallingVirtualMic.get()) return {texts::driverWorking, PopoverTone::accentSoftFg};
    if (viewModel.isVendrelDriverActive.get()) return {texts::driverReady, PopoverTone::success};
    if (viewModel.isVendrelDriverInstalled.get()) return {texts::driverReloading, PopoverTone::warning};
    if (viewModel.blackHoleDeviceName->has_value()) return {texts::driverCompatible, PopoverTone::mint};
    return {texts::driverMissing, PopoverTone::warning};
}

std::vector<PermissionButton> driverButtons(const RemoteBarViewModel& viewModel)
{
    bool installing = viewModel.isInstallingVirtualMic.get();
    // With the driver installed there are two plain buttons, both disabled while an install runs;
    // otherwise one primary install button whose title shows the install in progress.
    if (viewModel.isVendrelDriverInstalled.get())
        return {{texts::reinstall, false, "installVirtualMicDriver", installing},
            {texts::uninstall, false, "uninstallVirtualMicDriver", installing}};
    return {{installing ? texts::installingDriver : texts::installDriver, true, "installVirtualMicDriver", installing}};
}

std::string virtualMicName(const RemoteBarViewModel& viewModel)
{
    return viewModel.blackHoleDeviceName->value_or(std::string(texts::virtualMicShort));
}

std::string gainHint(const RemoteBarViewModel& viewModel)
{
    std::string hint = gainText(viewModel.config->micGain);
    if (viewModel.audioPacketCount.get() > 0) hint += " " + percentText(viewModel.micDCOffset.get());
    return hint;
}

std::string fallbackLabel(const AppConfig& config)
{
    return config.fallbackInputDeviceName.empty() ? std::string(texts::fallbackAuto) : config.fallbackInputDeviceName;
}

std::vector<PermissionRowInfo> systemPermissionRows(const RemoteBarViewModel& viewModel)
{
    std::vector<PermissionRowInfo> rows;

    PermissionRowInfo accessibility{texts::rowAccessibility, std::string(texts::required), texts::hintAccessibility,
        viewModel.accessibilityStatusLabel(), viewModel.isAccessibilityTrusted.get(), {}};
    // A trusted state offers only the settings; event control granted but posting not yet
    // effective asks for a relaunch; anything else asks to grant.
    if (viewModel.isAccessibilityTrusted.get())
        accessibility.buttons = {{texts::systemSettings, false, "openAccessibilitySettings"}};
    else if (viewModel.isEventControlGranted.get() && !viewModel.isEventPostingEffective.get())
        accessibility.buttons = {{texts::relaunchToApply, true, "relaunchApp"}};
    else
        accessibility.buttons = {{texts::grant, true, "requestAccessibility"}};
    rows.push_back(std::move(accessibility));

    bool denied = viewModel.isBluetoothDenied();
    // Healthy only when authorized and not denied; the button becomes primary, and names the grant
    // action, only when denied.
    rows.push_back({texts::rowBluetooth, std::string(texts::required), texts::hintBluetooth,
        std::string(rawValue(viewModel.bluetoothPermission.get())), viewModel.isBluetoothAuthorized() && !denied,
        {{denied ? texts::goGrant : texts::bluetoothPrivacy, denied, "openBluetoothSettings"}}});

    std::int64_t packets = viewModel.iohidPacketCount.get();
    bool granted = viewModel.isInputMonitoringGranted();
    // The tag shows the packet count once packets arrived, and is empty before that.
    rows.push_back({texts::rowInputMonitoring,
        packets > 0 ? std::to_string(packets) + std::string(texts::packetsSuffix) : std::string(),
        texts::hintInputMonitoring, std::string(rawValue(viewModel.inputMonitoringPermission.get())), granted,
        {granted ? PermissionButton{texts::systemSettings, false, "openInputMonitoringSettings"}
                 : PermissionButton{texts::grant, false, "requestInputMonitoring"}}});
    return rows;
}

std::vector<PermissionRowInfo> componentRows(const RemoteBarViewModel& viewModel)
{
    std::vector<PermissionRowInfo> rows;
    bool installed = viewModel.isBluetoothLogProfileInstalled.get();
    PermissionRowInfo profile{texts::rowProfile, std::string(texts::tagShortPackets), texts::hintProfile,
        viewModel.bluetoothProfileBadgeLabel(),
        !viewModel.isLogRedacted.get() && (installed || viewModel.profileVerified.get()), {}};
    // The install button leads when the profile is missing and the device-management button leads
    // when it is present; the Finder button is always appended last.
    if (installed)
        profile.buttons = {
            {texts::deviceManagement, false, "openProfilesSettings"}, {texts::reinstall, false, "installMobileConfig"}};
    else
        profile.buttons = {{texts::installProfile, false, "installMobileConfig"},
            {texts::deviceManagement, false, "openProfilesSettings"}};
    profile.buttons.push_back({texts::finder, false, "revealMobileConfig"});
    rows.push_back(std::move(profile));

    DriverBadge badge = driverBadge(viewModel);
    rows.push_back({texts::rowDriver, std::string(texts::tagVoiceOptional), texts::hintDriver, std::string(badge.text),
        badge.tone == PopoverTone::success, driverButtons(viewModel)});
    return rows;
}

std::optional<std::string> pairingStatus(const RemoteBarViewModel& viewModel)
{
    const RemoteDeviceInfo& device = viewModel.deviceInfo.get();
    // Nothing while disconnected; otherwise the prefix and the device's name.
    if (!device.connected) return std::nullopt;
    return std::string(texts::pairedPrefix) + device.name;
}

void raiseSettingsCallback(RemoteBarViewModel& viewModel, std::string_view callback)
{
    using Member = std::function<void()> RemoteBarViewModel::*;
    // Built once on the first call; the keys are the callback names that PermissionButton and the
    // other settings buttons carry, each mapped to a pointer to the view model's std::function
    // member.
    static const std::map<std::string_view, Member> callbacks{
        {"importConfig", &RemoteBarViewModel::onImportConfig},
        {"exportConfig", &RemoteBarViewModel::onExportConfig},
        {"openConfigFile", &RemoteBarViewModel::onOpenConfigFile},
        {"resetDefaults", &RemoteBarViewModel::onResetDefaults},
        {"toggleManualMic", &RemoteBarViewModel::onToggleManualMic},
        {"restartMonitors", &RemoteBarViewModel::onRestartMonitors},
        {"refreshPermissions", &RemoteBarViewModel::onRefreshPermissions},
        {"requestAccessibility", &RemoteBarViewModel::onRequestAccessibility},
        {"openAccessibilitySettings", &RemoteBarViewModel::onOpenAccessibilitySettings},
        {"relaunchApp", &RemoteBarViewModel::onRelaunchApp},
        {"openBluetoothSettings", &RemoteBarViewModel::onOpenBluetoothSettings},
        {"requestInputMonitoring", &RemoteBarViewModel::onRequestInputMonitoring},
        {"openInputMonitoringSettings", &RemoteBarViewModel::onOpenInputMonitoringSettings},
        {"installMobileConfig", &RemoteBarViewModel::onInstallMobileConfig},
        {"revealMobileConfig", &RemoteBarViewModel::onRevealMobileConfig},
        {"openProfilesSettings", &RemoteBarViewModel::onOpenProfilesSettings},
        {"openSystemBluetooth", &RemoteBarViewModel::onOpenSystemBluetooth},
        {"installVirtualMicDriver", &RemoteBarViewModel::onInstallVirtualMicDriver},
        {"uninstallVirtualMicDriver", &RemoteBarViewModel::onUninstallVirtualMicDriver},
    };
    auto found = callbacks.find(callback);
    // An unknown name does nothing.
    if (found == callbacks.end()) return;
    const auto& handler = viewModel.*(found->second);
    // The member is read by reference on this view model; an empty function is skipped instead of
    // called.
    if (handler) handler();
}

} // namespace tovaro
