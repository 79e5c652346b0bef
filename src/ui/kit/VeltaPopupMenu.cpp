/*
 * Wraps a label button so its clicks open or close a dropdown held by the shared coordinator. Each
 * toggle builds a fresh request from the current palette, entries and options. The coordinator
 * later reports closing through a callback that updates isOpen_ and fires onOpenChanged.
 * Destruction and hiding both dismiss the menu if it belongs to this widget.
 */
#include "ui/kit/VeltaPopupMenu.h"

#include "ui/kit/VeltaDropdownCoordinator.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tovaro {

VeltaPopupMenu::VeltaPopupMenu(const VeltaPalette& palette, QAbstractButton* label,
    std::function<std::vector<VeltaMenuEntry>()> entries, Options options, QWidget* parent)
    : QWidget(parent)
    , palette_(palette)
    , label_(label)
    , entries_(std::move(entries))
    , options_(options)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    setSizePolicy(label_->sizePolicy());
    connect(label_, &QAbstractButton::clicked, this, [this] { toggle(); });
}

VeltaPopupMenu::~VeltaPopupMenu()
{
    if (VeltaDropdownCoordinator::shared().isOpen(this)) VeltaDropdownCoordinator::shared().dismiss();
}

void VeltaPopupMenu::toggle()
{
    if (disabled_) return;
    auto& coordinator = VeltaDropdownCoordinator::shared();
    QPointer<VeltaPopupMenu> self(this);
    VeltaDropdownCoordinator::Request request{palette_, entries_ ? entries_() : std::vector<VeltaMenuEntry>{},
        options_.style, options_.minWidth, options_.maxHeight, options_.alignTrailing, [self] {
            if (self) self->setOpen(false);
        }};
    coordinator.toggle(this, label_, std::move(request));
    // Reads the state back from the coordinator, because toggling may have closed the menu.
    setOpen(coordinator.isOpen(this));
}

void VeltaPopupMenu::setOpen(bool open)
{
    if (open == isOpen_) return;
    isOpen_ = open;
    if (onOpenChanged) onOpenChanged(open);
}

void VeltaPopupMenu::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!options_.autoOpen || didAutoOpen_) return;
    didAutoOpen_ = true;
    // The check skips opening if the widget was hidden, or already opened, during the delay.
    QTimer::singleShot(350, this, [this] {
        if (isVisible() && !isOpen_) toggle();
    });
}

void VeltaPopupMenu::hideEvent(QHideEvent* event)
{
    if (VeltaDropdownCoordinator::shared().isOpen(this)) VeltaDropdownCoordinator::shared().dismiss();
    QWidget::hideEvent(event);
}

} // namespace tovaro
