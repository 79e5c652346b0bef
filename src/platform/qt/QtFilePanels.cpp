#include "platform/qt/QtFilePanels.h"

#include <QDir>
#include <QFileDialog>

namespace tovaro {

namespace {

const QString jsonFilter = QStringLiteral("JSON (*.json)");

std::optional<std::filesystem::path> chosen(const QString& path)
{
    if (path.isEmpty()) return std::nullopt;
    return std::filesystem::path(path.toStdString());
}

} // namespace

std::optional<std::filesystem::path> QtFilePanels::chooseJSONFileToOpen()
{
    return chosen(QFileDialog::getOpenFileName(nullptr, QString(), QDir::homePath(), jsonFilter));
}

std::optional<std::filesystem::path> QtFilePanels::chooseJSONFileToSave(const std::string& proposedName)
{
    return chosen(QFileDialog::getSaveFileName(
        nullptr, QString(), QDir::home().filePath(QString::fromStdString(proposedName)), jsonFilter));
}

} // namespace tovaro
