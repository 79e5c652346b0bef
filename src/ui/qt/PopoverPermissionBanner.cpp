/*
 * Shows the permission issues as a card of rows. Each row has a dot, a title, a status, and a
 * button that runs its command. refresh() asks permissionRows(viewModel_) for the current list and
 * rebuilds every row widget only when the list differs from shown_. hasRows() reflects that last
 * list.
 */
#include "ui/qt/PopoverPermissionBanner.h"

#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaFadedRailDivider.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaGlassButton.h"
#include "ui/kit/VeltaLiveDot.h"
#include "ui/qt/PopoverLabel.h"
#include "ui/qt/PopoverText.h"
#include "ui/qt/PopoverToneColor.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tovaro {

namespace {

// Compares field by field in order, so the same rows in another order count as a change.
bool sameRows(const std::vector<PermissionRow>& a, const std::vector<PermissionRow>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].title != b[i].title || a[i].status != b[i].status || a[i].button != b[i].button
            || a[i].command != b[i].command || a[i].dot != b[i].dot)
            return false;
    }
    return true;
}

} // namespace

PopoverPermissionBanner::PopoverPermissionBanner(
    RemoteBarViewModel& viewModel, const VeltaPalette& palette, QWidget* parent)
    : VeltaCardSurface(palette, Kind::subCard, 12, parent)
    , viewModel_(viewModel)
    , palette_(palette)
    , rows_(new QVBoxLayout(this))
{
    setObjectName("permissionBanner");
    rows_->setContentsMargins(10, 4, 6, 4);
    rows_->setSpacing(0);
    refresh();
}

void PopoverPermissionBanner::refresh()
{
    auto rows = permissionRows(viewModel_);
    // built_ makes the first call build even when the list is empty, because two empty lists
    // compare equal.
    if (built_ && sameRows(rows, shown_)) return;
    built_ = true;
    shown_ = rows;
    // Rows are rebuilt as a whole; the old ones go later, as one of their buttons may be the
    // control whose click led here.
    while (auto* item = rows_->takeAt(0)) {
        if (auto* widget = item->widget()) {
            // Hidden at once so the old row vanishes now, even though deletion waits for the event
            // loop.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        // Every row after the first gets a divider before it, so three rows have two dividers.
        if (i > 0) rows_->addWidget(new VeltaFadedRailDivider(palette_));
        auto* line = new QWidget;
        line->setObjectName(QString("permissionRow:%1").arg(qtText(row.title)));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 5, 0, 5);
        layout->setSpacing(7);
        layout->addWidget(new VeltaLiveDot(toneColor(palette_, row.dot), 6, false));
        auto* title = new PopoverLabel(veltaFont(12, QFont::DemiBold), palette_.text);
        title->setText(qtText(row.title));
        layout->addWidget(title);
        auto* status = new PopoverLabel(veltaFont(11), palette_.inkMuted);
        status->setText(qtText(row.status));
        layout->addWidget(status, 1);
        VeltaGlassButtonOptions options;
        options.height = 24;
        options.padX = 10;
        options.fontSize = 11.5;
        options.capsule = true;
        auto* button = new VeltaGlassButton(palette_, qtText(row.button), options);
        button->setObjectName("permissionButton");
        // Copied so the button's callback holds the command after the loop has moved on.
        PopoverCommand command = row.command;
        connect(button, &QAbstractButton::clicked, this, [this, command] { perform(viewModel_, command); });
        layout->addWidget(button);
        rows_->addWidget(line);
    }
    // The row count changed, so the parent has to re-read this card's size.
    updateGeometry();
}

} // namespace tovaro
