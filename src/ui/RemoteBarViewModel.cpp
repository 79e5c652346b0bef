/*
 * Implements the shared user-interface state: the constructor seeds placeholder status texts and
 * reads the persisted profile flag and the login item's current status, then views read the
 * published properties and call the operations here. Navigation keeps activePage and previousPage
 * in step so that leaving settings returns to the page settings was entered from. Appearance and
 * profile-flag changes are written to UserDefaults only when the value actually differs. Binding
 * edits go through config.modify and then hand the edited config to onConfigChanged. Derived
 * labels and counts are recomputed from published values on every call, and diagnosticSummaryText
 * joins them into one plain-text report.
 */
#include "ui/RemoteBarViewModel.h"

#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "ui/RemoteBarViewModelTexts.h"
#include "ui/UserDefaultsKeys.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace tovaro {

namespace texts = viewModelTexts;

namespace {

// Tab index order of the pages.
constexpr std::array<RemoteBarPage, 4> tabPages{
    RemoteBarPage::mappings, RemoteBarPage::overview, RemoteBarPage::diagnostics, RemoteBarPage::settings};

// Only the enabled status counts as on; every other LoginItem status reads as off.
bool isEnabled(const LoginItem& loginItem)
{
    return loginItem.status() == LoginItem::Status::enabled;
}

} // namespace

RemoteBarViewModel::RemoteBarViewModel(
    AppConfig initialConfig, UserDefaults& defaults, LoginItem& loginItem, const WallClock& wallClock)
    : config(std::move(initialConfig))
    , atvvCapsSummary(std::string(texts::capsPending))
    , currentDefaultInputName(std::string(texts::noDefaultInput))
    , lastSignalText(std::string(texts::waitingForKey))
    , appearanceMode(loadVeltaAppearanceMode(defaults))
    , defaults_(defaults)
    , loginItem_(loginItem)
    , wallClock_(wallClock)
{
    // A missing stored value reads as false, so a first run starts unverified.
    profileVerified.set(defaults_.boolValue(defaultsKeys::btLoggingProfileVerified).value_or(false));
    // The switch starts from what the login item reports now, not from any stored preference.
    launchAtLogin.set(isEnabled(loginItem_));
}

void RemoteBarViewModel::observeAll(SubscriptionSet& into, const std::function<void()>& onChange)
{
    // Each observer ignores the new value and just calls onChange; every returned subscription is
    // added to the caller's set.
    auto add = [&](auto& property) { into.add(property.observe([onChange](const auto&) { onChange(); })); };
    add(config);
    add(deviceInfo);
    add(isAccessibilityTrusted);
    add(isEventControlGranted);
    add(isEventPostingEffective);
    add(configProblems);
    add(configUndo);
    add(bluetoothPermission);
    add(inputMonitoringPermission);
    add(isBluetoothLogProfileInstalled);
    add(iohidOpenDenied);
    add(isLogStreamRunning);
    add(isLogRedacted);
    add(profileVerified);
    add(redactedCount);
    add(decodedLogPacketCount);
    add(iohidPacketCount);
    add(atvvState);
    add(atvvCapsSummary);
    add(blackHoleDeviceName);
    add(currentDefaultInputName);
    add(physicalInputDevices);
    add(isMicStreaming);
    add(isHandsFreeMicActive);
    add(audioPacketCount);
    add(micLevel);
    add(micDCOffset);
    add(lastSignalText);
    add(lastActiveCode);
    add(logs);
    add(launchAtLogin);
    add(isVendrelDriverInstalled);
    add(isVendrelDriverActive);
    add(isInstallingVirtualMic);
    add(platformServices);
    add(activePage);
    add(previousPage);
    add(settingsSection);
    add(appearanceMode);
    add(trafficLightClearance);
    add(debugOpenDropdown);
    add(debugPopoverDrawer);
}

// --- Navigation ------------------------------------------------------------------------------

void RemoteBarViewModel::navigate(RemoteBarPage page, std::optional<RemoteSettingsSection> section)
{
    // previousPage changes only when settings is entered from another page, so a second navigate
    // to settings (for example to pick another section) keeps the page that led there.
    if (page == RemoteBarPage::settings && activePage.get() != RemoteBarPage::settings)
        previousPage.set(activePage.get());
    // The section is set before the page, so observers of activePage already find the chosen
    // section in place.
    if (section) settingsSection.set(*section);
    activePage.set(page);
}

void RemoteBarViewModel::returnFromSettings()
{
    // On any page other than settings this does nothing.
    if (activePage.get() != RemoteBarPage::settings) return;
    RemoteBarPage back = previousPage.get();
    // A previousPage holding settings falls back to overview so the call always leaves settings.
    activePage.set(back == RemoteBarPage::settings ? RemoteBarPage::overview : back);
}

int RemoteBarViewModel::activeTab() const
{
    // Example: diagnostics is found at position 2; a page not in tabPages would yield the end
    // position, 4.
    auto found = std::find(tabPages.begin(), tabPages.end(), activePage.get());
    return static_cast<int>(found - tabPages.begin());
}

void RemoteBarViewModel::setActiveTab(int index)
{
    // Out-of-range indices such as -1 or 4 select overview instead of indexing past the array.
    bool known = index >= 0 && index < static_cast<int>(tabPages.size());
    // Goes through navigate, so choosing the settings tab also records previousPage.
    navigate(known ? tabPages[static_cast<std::size_t>(index)] : RemoteBarPage::overview);
}

// --- Appearance and persisted flags ----------------------------------------------------------

void RemoteBarViewModel::setAppearance(VeltaAppearanceMode mode)
{
    // An unchanged mode returns early: nothing is persisted and onAppearanceChanged is not raised.
    if (mode == appearanceMode.get()) return;
    // The property is set before persisting and raising the callback, so the callback's receiver
    // reads the new mode.
    appearanceMode.set(mode);
    saveVeltaAppearanceMode(defaults_, mode);
    if (onAppearanceChanged) onAppearanceChanged(mode);
}

void RemoteBarViewModel::toggleLightDark(bool currentlyDark)
{
    // Flips from the look the caller reports, not from appearanceMode.
    setAppearance(currentlyDark ? VeltaAppearanceMode::light : VeltaAppearanceMode::dark);
}

void RemoteBarViewModel::markProfileVerified(bool value)
{
    // An unchanged value neither republishes nor writes to UserDefaults.
    if (value == profileVerified.get()) return;
    profileVerified.set(value);
    defaults_.setBool(defaultsKeys::btLoggingProfileVerified, value);
}

// --- Signal log ------------------------------------------------------------------------------

void RemoteBarViewModel::appendLog(SignalLogEntry entry)
{
    // In place: the log is the largest published value and grows with every signal.
    logs.mutate([&](std::vector<SignalLogEntry>& rows) {
        // Newest goes to index 0; once size exceeds maxLogRows, everything from index 200 on is
        // erased, so a 201st row drops the oldest one.
        rows.insert(rows.begin(), std::move(entry));
        if (rows.size() > maxLogRows) rows.erase(rows.begin() + maxLogRows, rows.end());
        return true;
    });
}

void RemoteBarViewModel::clearLogs()
{
    logs.mutate([](std::vector<SignalLogEntry>& rows) {
        // Returns false only when the log was already empty; appendLog always returns true.
        if (rows.empty()) return false;
        rows.clear();
        return true;
    });
}

SignalLogEntry RemoteBarViewModel::makeLogEntry(SignalChannel channel, std::string code, std::string rawHex,
    std::string event, std::string actionSummary, bool isWarning) const
{
    // The time is taken when the entry is built, not when it is appended.
    return SignalLogEntry(wallClock_.now(), channel, std::move(code), std::move(rawHex), std::move(event),
        std::move(actionSummary), isWarning);
}

// --- Configuration editing -------------------------------------------------------------------

void RemoteBarViewModel::updateBinding(const ButtonBinding& binding)
{
    // Matching is on code alone; the first binding with that code is replaced wholesale, so label,
    // symbol and actions all come from the argument.
    config.modify([&](AppConfig& edited) {
        auto& bindings = edited.bindings;
        auto found = std::find_if(bindings.begin(), bindings.end(),
            [&](const ButtonBinding& existing) { return existing.code == binding.code; });
        if (found != bindings.end())
            *found = binding;
        else
            bindings.push_back(binding);
    });
    // The callback receives the config after the edit.
    if (onConfigChanged) onConfigChanged(config.get());
}

ButtonBinding RemoteBarViewModel::ensureBindingExists(const std::string& code)
{
    // A read-only lookup first; config is modified only when the code is missing.
    const auto& bindings = config->bindings;
    auto found = std::find_if(
        bindings.begin(), bindings.end(), [&](const ButtonBinding& existing) { return existing.code == code; });
    // Returns a copy of the existing binding and raises no callback.
    if (found != bindings.end()) return *found;

    ButtonBinding created;
    created.code = code;
    // Example: code "A1" yields customButtonLabelPrefix + "A1" + ")".
    created.label = std::string(texts::customButtonLabelPrefix) + code + std::string(texts::customButtonLabelSuffix);
    created.symbol = std::string(texts::customButtonSymbol);
    // No press action and no long press, so a created binding does nothing until edited.
    created.press = MappedAction::none();
    created.longPress = std::nullopt;
    // Appended only after the lookup failed, so this path never adds a second binding with the
    // same code.
    config.modify([&](AppConfig& edited) { edited.bindings.push_back(created); });
    if (onConfigChanged) onConfigChanged(config.get());
    return created;
}

// --- Launch at login -------------------------------------------------------------------------

void RemoteBarViewModel::setLaunchAtLogin(bool enabled)
{
    LoginItem::Result result = enabled ? loginItem_.registerApp() : loginItem_.unregisterApp();
    if (!result.succeeded) {
        // A failure becomes a system-channel warning row whose event text is the failure prefix
        // followed by the error description.
        appendLog(makeLogEntry(SignalChannel::system, std::string(texts::noCode), "",
            std::string(texts::launchAtLoginFailed) + result.errorDescription, "", true));
    }
    // Read back from the login item rather than set to `enabled`, so a refused request leaves the
    // switch at the real state.
    launchAtLogin.set(isEnabled(loginItem_));
}

void RemoteBarViewModel::refreshLaunchAtLogin()
{
    // Rereads the status only; unlike setLaunchAtLogin it never writes a log row.
    launchAtLogin.set(isEnabled(loginItem_));
}

// --- Derived values --------------------------------------------------------------------------

bool RemoteBarViewModel::isBluetoothAuthorized() const
{
    return bluetoothPermission.get() == SystemPermissionState::granted;
}

bool RemoteBarViewModel::isBluetoothDenied() const
{
    auto permission = bluetoothPermission.get();
    // notDetermined counts as neither authorized nor denied; an unauthorized ATVV state counts as
    // denied even when the permission itself is granted.
    return permission == SystemPermissionState::denied || permission == SystemPermissionState::restricted
        || permission == SystemPermissionState::off || permission == SystemPermissionState::unavailable
        || atvvState.get() == ATVVConnectionState::unauthorized;
}

bool RemoteBarViewModel::isInputMonitoringGranted() const
{
    return inputMonitoringPermission.get() == SystemPermissionState::granted;
}

bool RemoteBarViewModel::needsProfileHint() const
{
    // A redacted log always asks for the hint, even with the profile installed or verified.
    if (isLogRedacted.get()) return true;
    if (isBluetoothLogProfileInstalled.get() || profileVerified.get()) return false;
    // Otherwise only a connected remote of a known short-packet batch from which neither the log
    // nor IOHID has delivered a single packet.
    return deviceInfo->connected && deviceInfo->isKnownShortPacketBatch() && decodedLogPacketCount.get() == 0
        && iohidPacketCount.get() == 0;
}

bool RemoteBarViewModel::needsInputMonitoringHint() const
{
    // A remote whose keys come only through the log does not need HID access.
    return iohidOpenDenied.get() && !isInputMonitoringGranted() && !deviceInfo->isKnownShortPacketBatch();
}

bool RemoteBarViewModel::hasPermissionIssue() const
{
    // True if any one of the four conditions holds.
    return !isAccessibilityTrusted.get() || isBluetoothDenied() || needsProfileHint() || needsInputMonitoringHint();
}

int RemoteBarViewModel::corePermissionsReadyCount() const
{
    // Ranges from 0 to 2: one point each for accessibility and Bluetooth authorization.
    return (isAccessibilityTrusted.get() ? 1 : 0) + (isBluetoothAuthorized() ? 1 : 0);
}

int RemoteBarViewModel::componentsReadyCount() const
{
    // A redacted log cancels the key channel even when the profile is installed or IOHID packets
    // arrived.
    bool keyChannel = !isLogRedacted.get()
        && (isBluetoothLogProfileInstalled.get() || profileVerified.get() || iohidPacketCount.get() > 0);
    // Either the driver being active or a found loopback device is enough; the result ranges from
    // 0 to 2.
    bool micPath = isVendrelDriverActive.get() || blackHoleDeviceName->has_value();
    return (keyChannel ? 1 : 0) + (micPath ? 1 : 0);
}

std::string RemoteBarViewModel::bluetoothProfileBadgeLabel() const
{
    // Redaction is checked first and wins over an installed or verified profile.
    if (isLogRedacted.get()) return std::string(texts::profileRedacted);
    if (isBluetoothLogProfileInstalled.get()) return std::string(texts::profileInstalled);
    if (profileVerified.get()) return std::string(texts::profileVerified);
    return std::string(texts::profileNotInstalled);
}

std::string RemoteBarViewModel::normalKeyChannelLabel() const
{
    // Real traffic ranks first: IOHID packets, then decoded log packets, e.g. 5 gives prefix + "5"
    // + suffix; only with no traffic do redaction and profile state decide.
    if (iohidPacketCount.get() > 0) return std::string(texts::channelIohidHealthy);
    if (decodedLogPacketCount.get() > 0) {
        return std::string(texts::channelLogRecoveredPrefix) + std::to_string(decodedLogPacketCount.get())
            + std::string(texts::channelLogRecoveredSuffix);
    }
    if (isLogRedacted.get()) return std::string(texts::channelRedacted);
    bool profileKnown = isBluetoothLogProfileInstalled.get() || profileVerified.get();
    if (isLogStreamRunning.get() && profileKnown) return std::string(texts::channelReady);
    if (isBluetoothLogProfileInstalled.get()) return std::string(texts::channelProfileInstalled);
    if (isLogStreamRunning.get()) return std::string(texts::channelListening);
    return std::string(texts::channelNotRunning);
}

bool RemoteBarViewModel::isNormalKeyChannelHealthy() const
{
    // Unlike normalKeyChannelLabel, redaction is checked before the packet counts, so a redacted
    // log reads unhealthy even while packets arrive.
    if (isLogRedacted.get()) return false;
    if (iohidPacketCount.get() >= 1) return true;
    if (decodedLogPacketCount.get() >= 1) return true;
    if (!isLogStreamRunning.get()) return false;
    // Without packets, a running log stream is healthy only with the profile installed or
    // verified.
    if (isBluetoothLogProfileInstalled.get()) return true;
    return profileVerified.get();
}

std::string RemoteBarViewModel::accessibilityStatusLabel() const
{
    if (isAccessibilityTrusted.get()) return std::string(texts::accessibilityGranted);
    // Control granted but posting not yet effective shows the needs-restart label instead of
    // not-granted.
    if (isEventControlGranted.get() && !isEventPostingEffective.get())
        return std::string(texts::accessibilityNeedsRestart);
    return std::string(texts::accessibilityNotGranted);
}

// --- Diagnostics summary ---------------------------------------------------------------------

std::string RemoteBarViewModel::diagnosticSummaryText() const
{
    namespace t = texts::summary;
    // Flags are written as English true/false whatever the surrounding language.
    auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
    auto number = [](std::int64_t value) { return std::to_string(value); };
    // Formats into a 64-byte buffer with the given printf format, e.g. 1.5 with "%.1f" gives
    // "1.5".
    auto fixed = [](double value, const char* format) {
        char text[64];
        std::snprintf(text, sizeof text, format, value);
        return std::string(text);
    };
    auto join = [](std::initializer_list<std::string_view> parts) {
        std::string line;
        for (auto part : parts) line += part;
        return line;
    };

    const RemoteDeviceInfo& device = deviceInfo.get();
    const AppConfig& current = config.get();
    // Example: 80 gives "80%"; an absent percentage gives the unknown text.
    std::string battery = device.batteryPercent ? std::to_string(*device.batteryPercent) + std::string(t::percent)
                                                : std::string(t::unknown);
    std::string fallback
        = current.fallbackInputDeviceName.empty() ? std::string(t::automatic) : current.fallbackInputDeviceName;

    std::vector<std::string> lines;
    // The first line carries the current wall-clock time in ISO 8601.
    lines.push_back(join({t::title, iso8601Text(wallClock_.now()), t::titleEnd}));
    lines.push_back(
        join({t::device, device.name, t::connected, flag(device.connected), t::manufacturer, device.manufacturer}));
    lines.push_back(join({t::hidVersion, device.versionHex(), t::firmware, device.firmware, t::serial, device.serial}));
    lines.push_back(join({t::battery, battery, t::shortPacketBatch, flag(device.isKnownShortPacketBatch())}));
    lines.push_back(join({t::ax, flag(isEventControlGranted.get()), t::postEvent, flag(isEventPostingEffective.get()),
        t::atvv, rawValue(atvvState.get())}));
    // The audio line: loopback device or not-installed, driver state, current input, auto-switch
    // with fallback, gain, packet count, streaming and DC offset.
    lines.push_back(join({t::capabilities, atvvCapsSummary.get(), t::virtualDevice,
        blackHoleDeviceName->value_or(std::string(t::notInstalled)), t::builtInDriver,
        isVendrelDriverInstalled.get() ? t::driverInstalled : t::driverMissing, t::currentInput,
        currentDefaultInputName.get(), t::autoSwitch, flag(current.autoSwitchDefaultInput), t::fallback, fallback,
        t::gain, fixed(current.micGain, "%.1f"), t::gainUnit, t::audioPackets, number(audioPacketCount.get()),
        t::streaming, flag(isMicStreaming.get()), t::dcOffset, fixed(micDCOffset.get(), "%.2f")}));
    lines.push_back(join({t::logStream, flag(isLogStreamRunning.get()), t::profileWasVerified,
        flag(profileVerified.get()), t::iohidPackets, number(iohidPacketCount.get()), t::decodedLogPackets,
        number(decodedLogPacketCount.get()), t::redactedPackets, number(redactedCount.get())}));
    // One line per platform service; the warning suffix is added only when needsAttention,
    // otherwise an empty view appends nothing.
    for (const PlatformServiceNote& note : platformServices.get())
        lines.push_back(join({t::platformService, note.service, ": ", note.summary,
            note.needsAttention ? t::platformServiceWarning : std::string_view()}));
    // One line per configuration problem, in stored order.
    for (const std::string& problem : configProblems.get()) lines.push_back(join({t::configProblem, problem}));
    lines.push_back(std::string(t::recentSignals));
    // Because the log is newest first, these are the newest rows, at most summaryLogRows.
    std::size_t shown = std::min(logs->size(), summaryLogRows);
    for (std::size_t i = 0; i < shown; ++i) {
        const SignalLogEntry& row = logs.get()[i];
        // Row format: [channel] code rawHex -> event actionSummary.
        lines.push_back(join({"[", rawValue(row.channel), "] ", row.code, " ", row.rawHex, t::arrow, row.event, " ",
            row.actionSummary}));
    }

    std::string text;
    // Lines are joined with "\n" between them; the title line is always present, so the text is
    // never empty.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

} // namespace tovaro
