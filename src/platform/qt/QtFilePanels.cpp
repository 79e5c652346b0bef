/*
 * Runs the application's panels on Qt: QFileDialog for importing and exporting, and
 * ApplicationChooserDialog for picking an application. Every panel goes through run(), which shows
 * it modally and can hand it to the onPanelShown hook. Open and save panels start in startFolder,
 * or in the home folder when it is empty, and return the first selected file. A cancelled panel
 * always yields nullopt.
 */
#include "platform/qt/QtFilePanels.h"

#include "platform/ApplicationCatalog.h"
#include "platform/qt/ApplicationChooserDialog.h"
#include "platform/qt/QtPanelTexts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

namespace tovaro {

namespace {

QString qtText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<std::filesystem::path> chosenFile(const QFileDialog& dialog)
{
    // An accepted dialog can still return an empty list or an empty first entry, which is reported
    // as no file.
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    return std::filesystem::path(files.front().toStdString());
}

} // namespace

QtFilePanels::QtFilePanels(const ApplicationCatalog* catalog)
    : catalog_(catalog)
{
}

bool QtFilePanels::run(QDialog& dialog)
{
    // When the hook is set, file dialogs are forced to Qt's own widget dialog so that the hook can
    // reach its widgets.
    if (onPanelShown) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) files->setOption(QFileDialog::DontUseNativeDialog);
        // Answered from inside the panel's own event loop, as a person would.
        QTimer::singleShot(0, &dialog, [this, &dialog] { onPanelShown(dialog); });
    }
    // The zero-delay timer fires only once exec's event loop is running. Because the timer's
    // context is the dialog, it is dropped if the dialog is destroyed first.
    return dialog.exec() == QDialog::Accepted;
}

std::optional<std::filesystem::path> QtFilePanels::chooseJSONFileToOpen()
{
    // The active window may be null, and the dialog is then unparented.
    QFileDialog dialog(QApplication::activeWindow(), qtText(qtPanelTexts::importTitle));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(qtText(qtPanelTexts::jsonFilter));
    dialog.setDirectory(startFolder.empty() ? QDir::homePath() : QString::fromStdString(startFolder.string()));
    if (!run(dialog)) return std::nullopt;
    return chosenFile(dialog);
}

std::optional<std::filesystem::path> QtFilePanels::saveFile(
    const std::string& title, const std::string& proposedName, const std::string& filter, const std::string& suffix)
{
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromStdString(filter));
    // The suffix is added when the typed name has none, so "report" with suffix "json" becomes
    // "report.json".
    dialog.setDefaultSuffix(QString::fromStdString(suffix));
    dialog.setDirectory(startFolder.empty() ? QDir::homePath() : QString::fromStdString(startFolder.string()));
    // The proposed name is prefilled in the file-name field.
    dialog.selectFile(QString::fromStdString(proposedName));
    if (!run(dialog)) return std::nullopt;
    return chosenFile(dialog);
}

std::optional<std::filesystem::path> QtFilePanels::chooseJSONFileToSave(const std::string& proposedName)
{
    return saveFile(
        std::string(qtPanelTexts::exportTitle), proposedName, std::string(qtPanelTexts::jsonFilter), "json");
}

std::optional<std::filesystem::path> QtFilePanels::chooseFileToSave(
    const std::string& proposedName, const std::string& type)
{
    if (type == "png")
        return saveFile(
            std::string(qtPanelTexts::exportPNGTitle), proposedName, std::string(qtPanelTexts::pngFilter), type);
    if (type == "svg")
        return saveFile(
            std::string(qtPanelTexts::exportSVGTitle), proposedName, std::string(qtPanelTexts::svgFilter), type);
    // Other types get a filter built from the type itself. For example, "pdf" gives the filter
    // "*.pdf", the suffix "pdf" and the generic export title.
    return saveFile(std::string(qtPanelTexts::exportFileTitle), proposedName, "*." + type, type);
}

std::optional<std::string> QtFilePanels::chooseApplication()
{
    // Without a catalog the chooser receives an empty list and shows its placeholder.
    ApplicationChooserDialog dialog(catalog_ ? catalog_->installedApplications() : std::vector<InstalledApplication>{},
        QApplication::activeWindow());
    if (!run(dialog)) return std::nullopt;
    // The result is nullopt when no visible application is selected at the moment of acceptance.
    return dialog.selectedID();
}

} // namespace tovaro
