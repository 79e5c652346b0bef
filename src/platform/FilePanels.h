#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tovaro {

// The modal open and save panels through which the user picks a configuration file to import
// or a place to export it. Main queue only; each call returns when the user has answered.
class FilePanels {
public:
    virtual ~FilePanels() = default;

    // An open panel that allows only JSON files and no folders; nullopt when cancelled.
    virtual std::optional<std::filesystem::path> chooseJSONFileToOpen() = 0;
    // A save panel for a JSON file proposing `proposedName`; nullopt when cancelled.
    virtual std::optional<std::filesystem::path> chooseJSONFileToSave(const std::string& proposedName) = 0;
};

} // namespace tovaro
