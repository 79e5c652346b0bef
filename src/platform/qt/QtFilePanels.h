#pragma once

#include "platform/FilePanels.h"

namespace tovaro {

// The open and save panels of the desktop (Qt's file dialogs, which use the desktop's own where
// the platform theme offers them), filtered to JSON files. Main thread only; each call returns
// when the person has answered.
class QtFilePanels final : public FilePanels {
public:
    std::optional<std::filesystem::path> chooseJSONFileToOpen() override;
    std::optional<std::filesystem::path> chooseJSONFileToSave(const std::string& proposedName) override;
};

} // namespace tovaro
