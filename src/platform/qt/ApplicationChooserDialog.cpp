/*
 * Builds the application chooser: a search field above a list with one row per installed
 * application, each row holding its id under a user-data role, and a Choose button. The button is
 * enabled only while a visible row with an id is selected. Typing filters the rows through
 * setFilter. Activating a row or pressing Choose accepts the dialog, and the caller then reads
 * selectedID.
 */
#include "platform/qt/ApplicationChooserDialog.h"

#include "platform/qt/QtPanelTexts.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovaro {

namespace {

QString qtText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An empty name gives the generic executable icon. An absolute path such as
// "/usr/share/pixmaps/x.png" is loaded as a picture file. Any other name is looked up in the icon
// theme, with the generic icon as the fallback when the theme lacks it.
QIcon applicationIcon(const std::string& icon)
{
    QString name = QString::fromStdString(icon);
    if (name.isEmpty()) return QIcon::fromTheme("application-x-executable");
    if (QFileInfo(name).isAbsolute()) return QIcon(name);
    return QIcon::fromTheme(name, QIcon::fromTheme("application-x-executable"));
}

// Only application rows carry data under this role; the placeholder row has none, which is how
// selectedID and setFilter tell the two kinds of row apart.
constexpr int idRole = Qt::UserRole;

} // namespace

ApplicationChooserDialog::ApplicationChooserDialog(std::vector<InstalledApplication> applications, QWidget* parent)
    : QDialog(parent)
    , applications_(std::move(applications))
    , search_(new QLineEdit(this))
    , list_(new QListWidget(this))
{
    setWindowTitle(qtText(qtPanelTexts::applicationTitle));
    setObjectName("applicationChooser");
    resize(420, 480);
    auto* layout = new QVBoxLayout(this);
    search_->setObjectName("applicationSearch");
    search_->setPlaceholderText(qtText(qtPanelTexts::applicationSearch));
    search_->setClearButtonEnabled(true);
    layout->addWidget(search_);

    list_->setObjectName("applicationList");
    list_->setIconSize(QSize(24, 24));
    list_->setUniformItemSizes(true);
    // Rows keep the order of applications_, and the tooltip shows the id behind the displayed
    // name.
    for (const auto& application : applications_) {
        auto* item = new QListWidgetItem(applicationIcon(application.icon), QString::fromStdString(application.name));
        item->setData(idRole, QString::fromStdString(application.id));
        item->setToolTip(QString::fromStdString(application.id));
        list_->addItem(item);
    }
    // With an empty catalog, one placeholder row with no flags is shown; it cannot be selected or
    // enabled and carries no id.
    if (applications_.empty()) {
        auto* item = new QListWidgetItem(qtText(qtPanelTexts::noApplications));
        item->setFlags(Qt::NoItemFlags);
        list_->addItem(item);
    }
    layout->addWidget(list_, 1);

    auto* buttons = new QDialogButtonBox(this);
    choose_ = buttons->addButton(qtText(qtPanelTexts::applicationChoose), QDialogButtonBox::AcceptRole);
    choose_->setObjectName("chooseApplication");
    buttons->addButton(qtText(qtPanelTexts::applicationCancel), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The signal fires on every edit, including the clear button, so clearing the field shows
    // every row again.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { setFilter(text); });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { syncButton(); });
    // Activation by double click or Enter accepts only when an application is actually selected.
    connect(list_, &QListWidget::itemActivated, this, [this] {
        if (selectedID()) accept();
    });
    // The list starts with no current row, so Choose starts disabled.
    syncButton();
}

std::optional<std::string> ApplicationChooserDialog::selectedID() const
{
    QListWidgetItem* item = list_->currentItem();
    // The current item can remain after it has been deselected or hidden by the filter, so both
    // states are checked along with the id.
    if (!item || item->isHidden() || !item->isSelected() || !item->data(idRole).isValid()) return std::nullopt;
    return item->data(idRole).toString().toStdString();
}

void ApplicationChooserDialog::setFilter(const QString& text)
{
    // Surrounding spaces are ignored: " kate " filters like "kate", and spaces alone show every
    // row.
    QString needle = text.trimmed();
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        // The placeholder is skipped, so it stays visible whatever the filter.
        if (!item->data(idRole).isValid()) continue;
        bool shown = needle.isEmpty() || item->text().contains(needle, Qt::CaseInsensitive)
            || item->data(idRole).toString().contains(needle, Qt::CaseInsensitive);
        item->setHidden(!shown);
    }
    // A current row that the filter hid is dropped, so a hidden application can never be chosen.
    if (list_->currentItem() && list_->currentItem()->isHidden()) list_->setCurrentRow(-1);
    syncButton();
}

void ApplicationChooserDialog::syncButton()
{
    choose_->setEnabled(selectedID().has_value());
}

} // namespace tovaro
