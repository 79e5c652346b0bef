#pragma once

#include <filesystem>

namespace tovaro {

class AppDelegate;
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
    explicit ConfigurationActions(AppDelegate& app);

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
    AppDelegate& app_;
};

} // namespace tovaro
