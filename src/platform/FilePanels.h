#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tovaro {

// The modal panels through which the user picks a configuration file to import, a place to
// export a file to, or an application for an action to open. Main queue only; each call returns
// when the user has answered.
class FilePanels {
public:
    virtual ~FilePanels() = default;

    // An open panel that allows only JSON files and no folders; nullopt when cancelled.
    virtual std::optional<std::filesystem::path> chooseJSONFileToOpen() = 0;
    // A save panel for a JSON file proposing `proposedName`; nullopt when cancelled.
    virtual std::optional<std::filesystem::path> chooseJSONFileToSave(const std::string& proposedName) = 0;
    // A save panel for a file of type `type` (its extension: "png", "svg") proposing
    // `proposedName`; nullopt when cancelled.
    virtual std::optional<std::filesystem::path> chooseFileToSave(
        const std::string& proposedName, const std::string& type)
        = 0;
    // A panel of the desktop's installed applications; the chosen one as an openApp action's
    // value (an application path, or a desktop-file id on Linux desktops); nullopt when cancelled.
    virtual std::optional<std::string> chooseApplication() = 0;
};

} // namespace tovaro
