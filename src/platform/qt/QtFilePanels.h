#pragma once

#include "platform/FilePanels.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QDialog;

namespace tovaro {

class ApplicationCatalog;

// The file panels of the application on Qt: QFileDialog for importing and exporting (the
// desktop's own dialog where Qt has one), and an application chooser over the desktop's
// installed applications. Every panel is modal to the active window. Main thread only.
class QtFilePanels final : public FilePanels {
public:
    // The catalog must outlive the panels; without one the chooser lists nothing.
    explicit QtFilePanels(const ApplicationCatalog* catalog);

    std::optional<std::filesystem::path> chooseJSONFileToOpen() override;
    std::optional<std::filesystem::path> chooseJSONFileToSave(const std::string& proposedName) override;
    std::optional<std::filesystem::path> chooseFileToSave(
        const std::string& proposedName, const std::string& type) override;
    std::optional<std::string> chooseApplication() override;

    // Called with each panel once it runs (tests answer it from here); with one set, Qt's own
    // dialogs are used instead of the desktop's.
    std::function<void(QDialog&)> onPanelShown;
    // The folder the panels start in; the home folder when empty.
    std::filesystem::path startFolder;

private:
    std::optional<std::filesystem::path> saveFile(const std::string& title, const std::string& proposedName,
        const std::string& filter, const std::string& suffix);
    bool run(QDialog& dialog);

    const ApplicationCatalog* catalog_;
};

} // namespace tovaro
