/*
 * Carries out the user's configuration commands against the shared view model, the store, the
 * microphone coordinator and the dispatcher. A reset, an import or a profile first calls
 * keepForUndo, which stores the outgoing configuration in undo_ and publishes an undo description;
 * undoLastReplacement puts it back, and configChanged drops it once an edited configuration
 * differs from it. A change usually sets the view model, saves through the store, lets the
 * microphone coordinator re-apply its rules, then runs the optional window hooks through call.
 * Status text and log rows go to the view model.
 */
#include "app/ConfigurationActions.h"

#include "actions/ActionDispatcher.h"
#include "actions/KeyHoldScheduler.h"
#include "app/AppTexts.h"
#include "app/MicSessionCoordinator.h"
#include "core/Files.h"
#include "model/BatchProfile.h"
#include "model/ConfigSalvage.h"
#include "model/ConfigStore.h"
#include "platform/FilePanels.h"
#include "platform/Workspace.h"
#include "ui/RemoteBarViewModel.h"

namespace tovaro {

namespace texts = appTexts::lifecycle;

// Parts holds references and one pointer, so the copy still refers to the caller's objects, which
// must outlive this one.
ConfigurationActions::ConfigurationActions(const Parts& parts)
    : parts_(parts)
{
}

void ConfigurationActions::configChanged(const AppConfig& config)
{
    // The offer is kept only while the edited configuration equals the kept one exactly; any other
    // edit clears both undo_ and the published description.
    if (undo_ && config != *undo_) {
        undo_.reset();
        parts_.vm.configUndo.set(std::nullopt);
    }
    parts_.store.save(config);
    parts_.mic.applyConfiguration(ConfigurationChange::edited);
    // Either switch being off stops the mouse loop, so turning the whole app off ends air-mouse
    // movement even while mouse mode itself stays on.
    if (!config.enabled || !config.mouseModeEnabled) parts_.dispatcher.stopMouseLoop();
    if (!config.enabled) {
        // Switched off: nothing may stay pressed.
        parts_.holds.cancelAll();
        // Holds still scheduled are cancelled before the held keys are released, so nothing stays
        // queued to press a key again.
        parts_.dispatcher.releaseAllHeld();
    }
    // call skips hooks the owner never assigned.
    call(updateStatusIcon);
    call(schedulePopoverLayoutSync);
}

void ConfigurationActions::keepForUndo(std::string description)
{
    RemoteBarViewModel& vm = parts_.vm;
    // One step only: a second replacement overwrites undo_ with the configuration current at that
    // moment, and the earlier one is gone.
    undo_ = vm.config.get();
    parts_.store.keepPrevious(*undo_);
    vm.configUndo.set(std::move(description));
}

void ConfigurationActions::undoLastReplacement()
{
    if (!undo_) return;
    RemoteBarViewModel& vm = parts_.vm;
    // Copied out because undo_ is reset before the view model is set.
    const AppConfig restored = *undo_;
    undo_.reset();
    vm.configUndo.set(std::nullopt);
    vm.config.set(restored);
    parts_.store.save(restored);
    // The microphone coordinator treats an undo like an import, as a whole configuration is
    // replaced.
    parts_.mic.applyConfiguration(ConfigurationChange::imported);
    call(updateStatusIcon);
    call(schedulePopoverLayoutSync);
    vm.lastSignalText.set(std::string(texts::undoneStatus));
    log(texts::configCode, texts::undoneEvent, parts_.store.fileURL().string(), false);
}

void ConfigurationActions::resetDefaults()
{
    RemoteBarViewModel& vm = parts_.vm;
    // Must run before the set below, since keepForUndo reads vm.config for the configuration about
    // to go.
    keepForUndo(std::string(texts::undoAfterReset));
    vm.config.set(AppConfig::defaultConfig());
    parts_.store.save(vm.config.get());
    parts_.mic.applyConfiguration(ConfigurationChange::reset);
    call(updateStatusIcon);
    call(schedulePopoverLayoutSync);
}

void ConfigurationActions::applyBatchProfile(const BatchProfile& profile)
{
    // A profile without a bindings maker changes nothing and leaves the current undo offer alone.
    if (!profile.makeBindings) return;
    RemoteBarViewModel& vm = parts_.vm;
    keepForUndo(std::string(texts::undoAfterProfilePrefix) + profile.title);
    // Only the bindings are replaced; every other setting stays. Unlike a reset or import, no
    // microphone rule or window hook runs.
    vm.config.modify([&](AppConfig& config) { config.bindings = profile.makeBindings(); });
    parts_.store.save(vm.config.get());
    vm.lastSignalText.set(std::string(texts::batchAppliedStatus) + profile.title);
    log(texts::batchCode, texts::batchApplied, profile.title, false);
}

void ConfigurationActions::chooseAndImportConfig()
{
    // Without file panels there is nobody to ask, so nothing happens.
    if (!parts_.filePanels) return;
    if (auto file = parts_.filePanels->chooseJSONFileToOpen()) importConfig(*file);
}

bool ConfigurationActions::importConfig(const std::filesystem::path& file)
{
    RemoteBarViewModel& vm = parts_.vm;
    const std::string name = file.filename().string();
    std::error_code readError;
    auto data = files::read(file, &readError);
    SalvagedConfig salvaged;
    // On a failed read the error's message becomes the only problem, or a fixed text when the
    // error code is empty; salvaged.config stays empty, so the failure branch below reports it.
    if (data)
        salvaged = SalvagedConfig::from(*data);
    else
        salvaged.problems.push_back(readError ? readError.message() : std::string("cannot be read"));
    // A file without one usable binding is no configuration to take over.
    if (salvaged.config && salvaged.defaultBindings) salvaged.config.reset();
    // The reason is the file name, a colon and the first problem, e.g. "a.json: cannot be read";
    // the configuration, the store and the undo offer stay as they were.
    if (!salvaged.config) {
        const std::string why = name + ": " + salvaged.problems.front();
        vm.lastSignalText.set(std::string(texts::importFailedStatus) + why);
        log(texts::configCode, texts::importFailedEvent, why, true);
        return false;
    }

    // Undo is kept only once the import is known to be usable, so a failed import leaves the
    // previous offer standing.
    keepForUndo(std::string(texts::undoAfterImportPrefix) + name);
    vm.config.set(*salvaged.config);
    parts_.store.save(vm.config.get());
    parts_.mic.applyConfiguration(ConfigurationChange::imported);
    call(updateStatusIcon);
    // Set even when empty, which clears the rows of an earlier load; reportProblems sets the same
    // list again when there are problems.
    vm.configProblems.set(salvaged.problems);
    log(texts::configCode, texts::importedEvent, file.string(), false);
    if (salvaged.problems.empty())
        vm.lastSignalText.set(std::string(texts::importedStatus) + name);
    else
        reportProblems(file, salvaged.problems, false);
    return true;
}

void ConfigurationActions::reportProblems(
    const std::filesystem::path& file, const std::vector<std::string>& problems, bool replaced)
{
    RemoteBarViewModel& vm = parts_.vm;
    // One warning log row per problem, each prefixed with the file name.
    vm.configProblems.set(problems);
    for (const std::string& problem : problems)
        log(texts::configCode, texts::configProblemEvent, file.filename().string() + ": " + problem, true);
    // replaced picks the prefix: true means nothing was usable and the defaults are in use, false
    // means part of the file was used.
    vm.lastSignalText.set(
        std::string(replaced ? texts::configReplacedStatusPrefix : texts::configPartlyUsedStatusPrefix)
        + file.string());
}

void ConfigurationActions::reportKeptCopy(const std::filesystem::path& copy)
{
    log(texts::configCode, texts::configKeptEvent, copy.string(), false);
}

void ConfigurationActions::chooseAndExportConfig()
{
    if (!parts_.filePanels) return;
    if (auto file = parts_.filePanels->chooseJSONFileToSave(std::string(texts::exportProposedName)))
        exportConfig(*file);
}

bool ConfigurationActions::exportConfig(const std::filesystem::path& file)
{
    RemoteBarViewModel& vm = parts_.vm;
    // The file form: pretty printed, keys sorted, slashes not escaped.
    const std::string encoded = vm.config->encode();
    // On a failed write the status and a warning row name the path; the in-memory configuration is
    // untouched either way.
    if (!files::writeAtomically(file, encoded)) {
        vm.lastSignalText.set(std::string(texts::exportFailedStatus) + file.string());
        log(texts::configCode, texts::exportFailedStatus, file.string(), true);
        return false;
    }
    vm.lastSignalText.set(std::string(texts::exportedStatus) + file.filename().string());
    log(texts::configCode, texts::exportedEvent, file.string(), false);
    return true;
}

void ConfigurationActions::testAction(const MappedAction& action)
{
    // Runs before trigger, so the view model shows the permission state as of this test whatever
    // trigger returns.
    call(refreshAccessibilityStatus);
    // A true return means the action ran and nothing is reported; otherwise a blocked status and a
    // warning row with the action's summary in the dispatcher's flavour follow.
    if (parts_.dispatcher.trigger(action)) return;
    parts_.vm.lastSignalText.set(std::string(texts::testBlockedStatus));
    log(texts::testCode, texts::testBlocked,
        std::string(texts::testBlockedSummaryPrefix) + action.summary(parts_.dispatcher.flavour())
            + std::string(texts::testBlockedSummarySuffix),
        true);
}

void ConfigurationActions::toggleMouseMode()
{
    RemoteBarViewModel& vm = parts_.vm;
    vm.config.modify([](AppConfig& config) { config.mouseModeEnabled = !config.mouseModeEnabled; });
    // Read back after modify, so on is the new value.
    const bool on = vm.config->mouseModeEnabled;
    // Turning mouse mode off stops the loop before saving; turning it on starts nothing here.
    if (!on) parts_.dispatcher.stopMouseLoop();
    parts_.store.save(vm.config.get());
    call(updateStatusIcon);
    vm.lastSignalText.set(std::string(on ? texts::mouseModeOnStatus : texts::mouseModeOffStatus));
}

void ConfigurationActions::openConfigFile()
{
    parts_.workspace.revealInFileViewer(parts_.store.fileURL().string());
}

void ConfigurationActions::call(const std::function<void()>& hook) const
{
    // An empty std::function is skipped rather than called.
    if (hook) hook();
}

void ConfigurationActions::log(std::string_view code, std::string_view event, std::string summary, bool warning)
{
    // Every row goes to the system channel with an empty second text field.
    parts_.vm.appendLog(parts_.vm.makeLogEntry(
        SignalChannel::system, std::string(code), "", std::string(event), std::move(summary), warning));
}

} // namespace tovaro
