#pragma once

#include <filesystem>
#include <functional>

namespace tovaro {

class ActionDispatcher;
class ConfigStore;
class FilePanels;
class KeyHoldScheduler;
class MicSessionCoordinator;
class RemoteBarViewModel;
class Workspace;
struct AppConfig;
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

    // The view model already holds `config`: save it and apply it to every part it concerns.
    void configChanged(const AppConfig& config);
    void resetDefaults();
    void applyBatchProfile(const BatchProfile& profile);
    // The open panel, then importConfig with the file chosen; a cancel does nothing.
    void chooseAndImportConfig();
    // A file that cannot be read, does not decode or holds no bindings changes nothing and
    // shows nothing. Returns whether the configuration was replaced.
    bool importConfig(const std::filesystem::path& file);
    // The save panel (proposing "tovaro-mappings.json"), then exportConfig; a cancel does nothing.
    void chooseAndExportConfig();
    // Writes the configuration atomically; a failed write leaves any existing file unchanged
    // and is not reported. Returns whether it was written.
    bool exportConfig(const std::filesystem::path& file);
    void testAction(const MappedAction& action);
    // The dispatcher raised the air-mouse toggle.
    void toggleMouseMode();
    // Shows the configuration file selected in the file viewer.
    void openConfigFile();

private:
    void call(const std::function<void()>& hook) const;
    void log(std::string_view code, std::string_view event, std::string summary, bool warning);

    Parts parts_;
};

} // namespace tovaro
