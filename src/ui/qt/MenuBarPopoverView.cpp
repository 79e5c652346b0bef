/*
 * Builds the popover's widget tree and keeps it in step with the view model. The constructor makes
 * the sections inside one inner content widget, records the current layout key, and subscribes to
 * every view-model change so that each change calls refresh(). refresh() rebuilds the whole tree
 * when the palette's dark or high-contrast flag changes, because each section receives the palette
 * when it is made. Otherwise it refreshes each section in place. In both cases it raises
 * onPopoverLayoutChanged only when the layout key differs from the last one. paintEvent draws the
 * ambient background, clipped to a rounded rectangle, and a hairline border around it.
 */
#include "ui/qt/MenuBarPopoverView.h"

#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaAuroraBackground.h"
#include "ui/kit/VeltaFadedRailDivider.h"
#include "ui/qt/PopoverAudioRouteStrip.h"
#include "ui/qt/PopoverControlGrid.h"
#include "ui/qt/PopoverDrawerSection.h"
#include "ui/qt/PopoverFooterBar.h"
#include "ui/qt/PopoverHeroCard.h"
#include "ui/qt/PopoverPermissionBanner.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace tovaro {

namespace {

// An explicit mode wins over the desktop. Only system defers, so light with systemDark true gives
// false.
bool effectiveDark(VeltaAppearanceMode mode, bool systemDark)
{
    switch (mode) {
    case VeltaAppearanceMode::dark:
        return true;
    case VeltaAppearanceMode::light:
        return false;
    case VeltaAppearanceMode::system:
        break;
    }
    return systemDark;
}

} // namespace

// palette_ is computed from systemDark_ and highContrast_, which are declared before it and so
// already hold their false defaults. The first palette therefore follows only the view model's
// mode until setEnvironment() is called.
MenuBarPopoverView::MenuBarPopoverView(RemoteBarViewModel& viewModel, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , defaults_(defaults)
    , palette_(currentPalette())
{
    setObjectName("menuBarPopover");
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(static_cast<int>(popoverWidth));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
    // The key is recorded before subscribing, so the first refresh compares against the real
    // state; an empty optional would always count as a change.
    layoutKey_ = popoverLayoutKey(viewModel_);
    // The callback captures this, which is why the destructor cancels the subscriptions.
    viewModel_.observeAll(subscriptions_, [this] { refresh(); });
}

MenuBarPopoverView::~MenuBarPopoverView()
{
    // Cancelling here stops view-model changes from calling refresh() on a destroyed view.
    subscriptions_.cancelAll();
}

VeltaPalette MenuBarPopoverView::currentPalette() const
{
    return VeltaPalette(effectiveDark(viewModel_.appearanceMode.get(), systemDark_), highContrast_);
}

void MenuBarPopoverView::setEnvironment(bool systemDark, bool highContrast)
{
    systemDark_ = systemDark;
    highContrast_ = highContrast;
    refresh();
}

void MenuBarPopoverView::build()
{
    // On a rebuild, the old tree is taken out of the layout and hidden at once, but it is deleted
    // only later from the event loop. Its widgets therefore stay valid for any call still running
    // on the stack.
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    // Each section gets palette_ as it stands now, so a palette change has to go through build()
    // to reach them.
    hero_ = new PopoverHeroCard(viewModel_, palette_);
    grid_ = new PopoverControlGrid(viewModel_, palette_);
    route_ = new PopoverAudioRouteStrip(viewModel_, palette_);
    banner_ = new PopoverPermissionBanner(viewModel_, palette_);
    divider_ = new VeltaFadedRailDivider(palette_);
    drawer_ = new PopoverDrawerSection(viewModel_, defaults_, palette_);
    footer_ = new PopoverFooterBar(viewModel_, palette_);
    column->addWidget(hero_);
    column->addWidget(grid_);
    column->addWidget(route_);
    column->addWidget(banner_);
    column->addWidget(divider_);
    column->addWidget(drawer_);
    column->addWidget(footer_);
    layout()->addWidget(content_);
    // Exactly one of the banner and the divider is shown: the banner when it has rows, the divider
    // otherwise.
    banner_->setVisible(banner_->hasRows());
    divider_->setVisible(!banner_->hasRows());
    update();
}

void MenuBarPopoverView::refresh()
{
    VeltaPalette palette = currentPalette();
    if (palette.dark != palette_.dark || palette.highContrast != palette_.highContrast) {
        // A new appearance: every control is made again in the new colours.
        palette_ = palette;
        build();
    } else {
        hero_->refresh();
        grid_->refresh();
        route_->refresh();
        banner_->refresh();
        banner_->setVisible(banner_->hasRows());
        divider_->setVisible(!banner_->hasRows());
        drawer_->refresh();
        footer_->refresh();
    }
    PopoverLayoutKey key = popoverLayoutKey(viewModel_);
    bool changed = layoutKey_ != key;
    layoutKey_ = key;
    // The callback is optional, so it is checked before it is called.
    if (changed && viewModel_.onPopoverLayoutChanged) viewModel_.onPopoverLayoutChanged();
}

int MenuBarPopoverView::fittingHeight() const
{
    // A layout without height-for-width gives a non-positive total here, and sizeHint's height is
    // used instead.
    return layout()->totalHeightForWidth(static_cast<int>(popoverWidth)) > 0
        ? layout()->totalHeightForWidth(static_cast<int>(popoverWidth))
        : sizeHint().height();
}

void MenuBarPopoverView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-unit inset keeps the border stroke from being cut in half at the widget's edges.
    QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, cornerRadius, cornerRadius);
    // save() and restore() keep the rounded clip from applying to the border, which is drawn
    // afterwards along the same path.
    painter.save();
    painter.setClipPath(shape);
    paintVeltaAurora(painter, QRectF(rect()), palette_, false);
    painter.restore();
    painter.setPen(QPen(palette_.popoverBorder, palette_.hairline()));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace tovaro
