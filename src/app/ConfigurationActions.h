#pragma once

#include "model/AppConfig.h"
#include <filesystem>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

class ActionDispatcher;
class ConfigStore;
class FilePanels;
class KeyHoldScheduler;
class MicSessionCoordinator;
class RemoteBarViewModel;
class Workspace;
struct BatchProfile;
struct MappedAction;

// The configuration side of the delegate: what happens when the user changes, resets, imports
// or exports the configuration, applies a whole-remote profile, tests an action, toggles the
// air mouse or asks for the configuration file. Saving goes through the store, which reports no
// failure here.
//
// Main queue only.
class ConfigurationActions {
public:
    // What the actions work on; everything must outlive them.
    struct Parts {
        ConfigStore& store;
        RemoteBarViewModel& vm;
        ActionDispatcher& dispatcher;
        KeyHoldScheduler& holds;
        // The microphone's rules for a replaced configuration.
        MicSessionCoordinator& mic;
        Workspace& workspace;
        // Absent where there is no user to ask: import and export then do nothing.
        FilePanels* filePanels = nullptr;
    };

    explicit ConfigurationActions(const Parts& parts);

    // The delegate's window-side follow-ups and its permission refresh.
    std::function<void()> updateStatusIcon;
    std::function<void()> schedulePopoverLayoutSync;
    std::function<void()> refreshAccessibilityStatus;

    // The view model already holds `config`: save it and apply it to every part it concerns. An
    // edit ends the offer to undo the last reset, import or profile.
    void configChanged(const AppConfig& config);
    // Brings back the configuration a reset, an import or a profile replaced; nothing without one.
    void undoLastReplacement();
    void resetDefaults();
    void applyBatchProfile(const BatchProfile& profile);
    // The open panel, then importConfig with the file chosen; a cancel does nothing.
    void chooseAndImportConfig();
    // A file read as the configuration file is: what can be used of it replaces the
    // configuration, and its problems are shown as those of a loaded file. One that cannot be
    // read or is no JSON object changes nothing and says why. Returns whether the configuration
    // was replaced.
    bool importConfig(const std::filesystem::path& file);
    // The save panel (proposing "tovaro-mappings.json"), then exportConfig; a cancel does nothing.
    void chooseAndExportConfig();
    // Writes the configuration atomically; a failed write leaves any existing file unchanged
    // and says so. Returns whether it was written.
    bool exportConfig(const std::filesystem::path& file);
    void testAction(const MappedAction& action);
    // The dispatcher raised the air-mouse toggle.
    void toggleMouseMode();
    // Shows the configuration file selected in the file viewer.
    void openConfigFile();
    // What loading or importing found wrong: in the view model, one warning row each, and the
    // status line. `replaced`: nothing could be used and the defaults are.
    void reportProblems(const std::filesystem::path& file, const std::vector<std::string>& problems, bool replaced);
    // The bytes of a file with problems were kept aside as `copy`.
    void reportKeptCopy(const std::filesystem::path& copy);

private:
    void call(const std::function<void()>& hook) const;
    // Before a reset, an import or a profile: the configuration that is about to go is kept for
    // one step of undo, and written beside the file.
    void keepForUndo(std::string description);
    void log(std::string_view code, std::string_view event, std::string summary, bool warning);

    Parts parts_;
    std::optional<AppConfig> undo_;
};

} // namespace tovaro
