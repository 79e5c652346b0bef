#pragma once

#include "platform/ApplicationCatalog.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace tovaro {

// The desktop's counterpart of an open panel limited to applications: the installed applications
// with their names and icons (the icon theme's, or a picture file), a field that narrows the list
// by name or id, and the chosen application's id.
class ApplicationChooserDialog : public QDialog {
public:
    explicit ApplicationChooserDialog(std::vector<InstalledApplication> applications, QWidget* parent = nullptr);

    // The id of the selected application while one is selected.
    std::optional<std::string> selectedID() const;
    // Shows only the applications whose name or id contains the text, case ignored.
    void setFilter(const QString& text);
    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }

private:
    void syncButton();

    std::vector<InstalledApplication> applications_;
    QLineEdit* search_;
    QListWidget* list_;
    QPushButton* choose_;
};

} // namespace tovaro
