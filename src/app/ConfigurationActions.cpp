#include "app/ConfigurationActions.h"

#include "app/AppDelegate.h"
#include "app/AppTexts.h"
#include "core/Files.h"
#include "model/BatchProfile.h"
#include "platform/FilePanels.h"
#include "platform/Workspace.h"
#include "ui/RemoteBarViewModel.h"

namespace tovaro {

namespace texts = appTexts::lifecycle;
namespace reasons = appTexts::fallbackReason;

ConfigurationActions::ConfigurationActions(AppDelegate& app)
    : app_(app)
{
}

void ConfigurationActions::configChanged(const AppConfig& config)
{
    app_.configStore().save(config);
    app_.applyDecoderFlag();
    if (!config.micBridgeEnabled) app_.stopMicBridgeSession(true);
    app_.fallbackCheck(std::string(reasons::configChanged));
    app_.refreshAudioInputState();
    if (!config.enabled || !config.mouseModeEnabled) app_.dispatcher().stopMouseLoop();
    if (!config.enabled) {
        // Switched off: nothing may stay pressed.
        app_.keyHoldScheduler().cancelAll();
        app_.dispatcher().releaseAllHeld();
    }
    app_.updateStatusIcon();
    app_.schedulePopoverLayoutSync();
}

void ConfigurationActions::resetDefaults()
{
    RemoteBarViewModel& vm = *app_.vm();
    vm.config.set(AppConfig::defaultConfig());
    app_.configStore().save(vm.config.get());
    app_.applyDecoderFlag();
    app_.fallbackCheck(std::string(reasons::resetDefaults));
    app_.refreshAudioInputState();
    app_.updateStatusIcon();
    app_.schedulePopoverLayoutSync();
}

void ConfigurationActions::applyBatchProfile(const BatchProfile& profile)
{
    if (!profile.makeBindings) return;
    RemoteBarViewModel& vm = *app_.vm();
    vm.config.modify([&](AppConfig& config) { config.bindings = profile.makeBindings(); });
    app_.configStore().save(vm.config.get());
    vm.lastSignalText.set(std::string(texts::batchAppliedStatus) + profile.title);
    app_.appendLog(SignalChannel::system, std::string(texts::batchCode), "", std::string(texts::batchApplied),
        profile.title, false);
}

void ConfigurationActions::chooseAndImportConfig()
{
    FilePanels* panels = app_.environment().filePanels;
    if (!panels) return;
    if (auto file = panels->chooseJSONFileToOpen()) importConfig(*file);
}

bool ConfigurationActions::importConfig(const std::filesystem::path& file)
{
    auto data = files::read(file);
    if (!data) return false;
    auto decoded = AppConfig::decode(*data);
    if (!decoded || decoded->bindings.empty()) return false;

    RemoteBarViewModel& vm = *app_.vm();
    vm.config.set(*decoded);
    app_.configStore().save(vm.config.get());
    app_.applyDecoderFlag();
    app_.fallbackCheck(std::string(reasons::importConfig));
    app_.refreshAudioInputState();
    app_.updateStatusIcon();
    vm.lastSignalText.set(std::string(texts::importedStatus) + file.filename().string());
    return true;
}

void ConfigurationActions::chooseAndExportConfig()
{
    FilePanels* panels = app_.environment().filePanels;
    if (!panels) return;
    if (auto file = panels->chooseJSONFileToSave(std::string(texts::exportProposedName))) exportConfig(*file);
}

bool ConfigurationActions::exportConfig(const std::filesystem::path& file)
{
    RemoteBarViewModel& vm = *app_.vm();
    // The file form: pretty printed, keys sorted, slashes not escaped.
    const std::string encoded = vm.config->encode();
    if (!files::writeAtomically(file, encoded)) return false;
    vm.lastSignalText.set(std::string(texts::exportedStatus) + file.filename().string());
    return true;
}

void ConfigurationActions::testAction(const MappedAction& action)
{
    app_.refreshAccessibilityStatus();
    if (app_.dispatcher().trigger(action)) return;
    app_.vm()->lastSignalText.set(std::string(texts::testBlockedStatus));
    app_.appendLog(SignalChannel::system, std::string(texts::testCode), "", std::string(texts::testBlocked),
        std::string(texts::testBlockedSummaryPrefix) + action.summary() + std::string(texts::testBlockedSummarySuffix),
        true);
}

void ConfigurationActions::toggleMouseMode()
{
    RemoteBarViewModel& vm = *app_.vm();
    vm.config.modify([](AppConfig& config) { config.mouseModeEnabled = !config.mouseModeEnabled; });
    const bool on = vm.config->mouseModeEnabled;
    if (!on) app_.dispatcher().stopMouseLoop();
    app_.configStore().save(vm.config.get());
    app_.updateStatusIcon();
    vm.lastSignalText.set(std::string(on ? texts::mouseModeOnStatus : texts::mouseModeOffStatus));
}

void ConfigurationActions::openConfigFile()
{
    app_.environment().workspace.revealInFileViewer(app_.configStore().fileURL().string());
}

} // namespace tovaro
