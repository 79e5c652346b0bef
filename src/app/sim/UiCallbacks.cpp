/*
 * Maps the names a scenario uses to the view model's callbacks. Callbacks without an argument live
 * in a static table of pointers to the view model's std::function members, found by a linear scan.
 * The four that take an argument are matched by name and decode their text here. validate() runs
 * the same decoding as apply() but only reports problems, so apply() can skip anything that does
 * not decode without saying so.
 */
#include "app/sim/UiCallbacks.h"

#include "model/BatchProfile.h"
#include "model/RemoteButtonCatalog.h"
#include "ui/RemoteBarViewModel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace tovaro::sim::uiCallbacks {

namespace {

using Plain = std::function<void()> RemoteBarViewModel::*;

// The callbacks without arguments.
const std::vector<std::pair<std::string_view, Plain>>& plainCallbacks()
{
    // Built once, on first use; this order is the order names() lists.
    static const std::vector<std::pair<std::string_view, Plain>> table{
        {"openSettings", &RemoteBarViewModel::onOpenSettings},
        {"openKeymapGuide", &RemoteBarViewModel::onOpenKeymapGuide},
        {"popoverLayoutChanged", &RemoteBarViewModel::onPopoverLayoutChanged},
        {"restartMonitors", &RemoteBarViewModel::onRestartMonitors},
        {"requestAccessibility", &RemoteBarViewModel::onRequestAccessibility},
        {"openAccessibilitySettings", &RemoteBarViewModel::onOpenAccessibilitySettings},
        {"requestInputMonitoring", &RemoteBarViewModel::onRequestInputMonitoring},
        {"openInputMonitoringSettings", &RemoteBarViewModel::onOpenInputMonitoringSettings},
        {"relaunchApp", &RemoteBarViewModel::onRelaunchApp},
        {"openBluetoothSettings", &RemoteBarViewModel::onOpenBluetoothSettings},
        {"openSystemBluetooth", &RemoteBarViewModel::onOpenSystemBluetooth},
        {"openProfilesSettings", &RemoteBarViewModel::onOpenProfilesSettings},
        {"refreshPermissions", &RemoteBarViewModel::onRefreshPermissions},
        {"toggleManualMic", &RemoteBarViewModel::onToggleManualMic},
        {"installVirtualMicDriver", &RemoteBarViewModel::onInstallVirtualMicDriver},
        {"uninstallVirtualMicDriver", &RemoteBarViewModel::onUninstallVirtualMicDriver},
        {"installMobileConfig", &RemoteBarViewModel::onInstallMobileConfig},
        {"revealMobileConfig", &RemoteBarViewModel::onRevealMobileConfig},
        {"openConfigFile", &RemoteBarViewModel::onOpenConfigFile},
        {"importConfig", &RemoteBarViewModel::onImportConfig},
        {"exportConfig", &RemoteBarViewModel::onExportConfig},
        {"resetDefaults", &RemoteBarViewModel::onResetDefaults},
        {"quit", &RemoteBarViewModel::onQuit},
    };
    return table;
}

Plain findPlain(std::string_view name)
{
    for (const auto& [candidate, member] : plainCallbacks())
        if (candidate == name) return member;
    // Null for any name not in the table, which sends validate() and apply() on to the
    // argument-taking callbacks.
    return nullptr;
}

constexpr std::string_view applyBatchProfile = "applyBatchProfile";
constexpr std::string_view testAction = "testAction";
constexpr std::string_view openPage = "openPage";
constexpr std::string_view appearanceChanged = "appearanceChanged";

std::optional<MappedAction> decodeAction(const std::string& text, std::string* error)
{
    // Parsing with exceptions off marks bad JSON as discarded instead of throwing, so a caller
    // gets either an error text or an empty result.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        if (error) *error = "the action is not JSON";
        return std::nullopt;
    }
    return MappedAction::fromJSON(json, error);
}

struct PageArgument {
    std::optional<RemoteBarPage> page;
    std::optional<RemoteSettingsSection> section;
    bool sectionValid = true;
};

// Splits at the first comma only. "<page>,<section>" decodes both halves, and a text without a
// comma decodes whole as the page with no section. A section text that names no section, including
// the empty one after a trailing comma, clears sectionValid even when the page decodes.
PageArgument decodePage(std::string_view text)
{
    PageArgument out;
    auto comma = text.find(',');
    out.page = fromRawValue<RemoteBarPage>(text.substr(0, comma));
    if (comma != std::string_view::npos) {
        out.section = fromRawValue<RemoteSettingsSection>(text.substr(comma + 1));
        out.sectionValid = out.section.has_value();
    }
    return out;
}

} // namespace

std::vector<std::string> names()
{
    std::vector<std::string> out;
    for (const auto& entry : plainCallbacks()) out.emplace_back(entry.first);
    // The argument-taking names follow the table, in this fixed order.
    for (std::string_view name : {openPage, appearanceChanged, applyBatchProfile, testAction}) out.emplace_back(name);
    return out;
}

std::string validate(const UiCall& call)
{
    if (findPlain(call.name)) {
        // Any argument, even an empty one, is refused for a plain callback.
        if (call.argument) return "ui callback '" + call.name + "' takes no argument";
        return {};
    }
    bool takesArgument = call.name == applyBatchProfile || call.name == testAction || call.name == openPage
        || call.name == appearanceChanged;
    if (!takesArgument) return "unknown ui callback '" + call.name + "'";
    // Only a missing argument is refused here; an empty one goes on to its decoder like any other
    // text.
    if (!call.argument) return "ui callback '" + call.name + "' needs an argument after ':'";
    const std::string& argument = *call.argument;
    if (call.name == applyBatchProfile) {
        if (!RemoteButtonCatalog::batchProfile(argument)) return "unknown batch profile '" + argument + "'";
    } else if (call.name == testAction) {
        std::string error;
        if (!decodeAction(argument, &error)) return "testAction: " + error;
    } else if (call.name == openPage) {
        PageArgument page = decodePage(argument);
        if (!page.page || !page.sectionValid) return "openPage: unknown page or section '" + argument + "'";
    } else if (!fromRawValue<VeltaAppearanceMode>(argument)) {
        return "appearanceChanged: unknown mode '" + argument + "'";
    }
    return {};
}

void apply(RemoteBarViewModel& viewModel, const UiCall& call)
{
    if (Plain member = findPlain(call.name)) {
        // A copy: the callback may replace itself while it runs.
        auto callback = viewModel.*member;
        if (callback) callback();
        return;
    }
    // A call that skipped validate() may lack an argument; it decodes as the empty text, and if
    // that names nothing the call does nothing.
    const std::string argument = call.argument.value_or("");
    if (call.name == applyBatchProfile) {
        const BatchProfile* profile = RemoteButtonCatalog::batchProfile(argument);
        // An unknown profile or an unset callback skips the call silently.
        if (profile && viewModel.onApplyBatchProfile) viewModel.onApplyBatchProfile(*profile);
    } else if (call.name == testAction) {
        auto action = decodeAction(argument, nullptr);
        if (action && viewModel.onTestAction) viewModel.onTestAction(*action);
    } else if (call.name == openPage) {
        PageArgument page = decodePage(argument);
        // The section is passed as decoded; an invalid one arrives as no section, since only
        // validate() checks sectionValid.
        if (page.page && viewModel.onOpenPage) viewModel.onOpenPage(*page.page, page.section);
    } else if (call.name == appearanceChanged) {
        auto mode = fromRawValue<VeltaAppearanceMode>(argument);
        // As the appearance picker does: the view model stores and persists the mode and raises
        // the callback when it changed.
        if (mode) viewModel.setAppearance(*mode);
    }
}

} // namespace tovaro::sim::uiCallbacks
