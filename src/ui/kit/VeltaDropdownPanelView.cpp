/*
 * Draws and drives the open dropdown window, reading entries and keyboard focus from the shared
 * VeltaDropdownState and sizes from a precomputed VeltaDropdownLayout. The layout is in screen
 * coordinates, so menuRect shifts it into the widget. bodyRect is the scrolling area inside the
 * menu, and each row's position is the running sum of row extents minus the scroll offset. Mouse
 * events map points to rows through the same geometry, clicks go to onSelect, and focus changes in
 * the state scroll the focused row into view.
 */
#include "ui/kit/VeltaDropdownPanelView.h"

#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaSymbols.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>

namespace tovaro {

namespace {
constexpr double radius = 14;
constexpr double rowInset = 5;
constexpr double checkColumn = 14;
constexpr double symbolColumn = 16;
} // namespace

VeltaDropdownPanelView::VeltaDropdownPanelView(const VeltaPalette& palette, std::shared_ptr<VeltaDropdownState> state,
    VeltaDropdownStyle style, const VeltaDropdownLayout& layout, QWidget* parentWindow)
    : QWidget(
        parentWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , palette_(palette)
    , state_(std::move(state))
    , style_(style)
    , layout_(layout)
{
    // Only the painted menu is visible; the transparent margins hold the hand-drawn shadow, which
    // is why the window asks for no system shadow.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setFont(veltaFont(13));
    setGeometry(layout.panelFrame);
    state_->onFocusChanged = [this] {
        scrollFocusedIntoView();
        update();
    };
}

VeltaDropdownPanelView::~VeltaDropdownPanelView()
{
    // The state is shared and may outlive this self-deleting panel, so the callback that captures
    // this is removed here.
    state_->onFocusChanged = nullptr;
}

QRectF VeltaDropdownPanelView::menuRect() const
{
    // The widget's origin is panelFrame's top-left, so subtracting it gives the menu in widget
    // coordinates; e.g. menu x 100.5 with frame left 76 gives 24.5.
    return QRectF(layout_.menu.left() - layout_.panelFrame.left(), layout_.menu.top() - layout_.panelFrame.top(),
        layout_.menu.width(), layout_.menu.height());
}

QRectF VeltaDropdownPanelView::bodyRect() const
{
    QRectF menu = menuRect();
    // The body starts chrome/2 (5 points) below the menu's top and is bodyHeight tall.
    return QRectF(menu.left(), menu.top() + VeltaDropdownLayout::chrome / 2, menu.width(), layout_.bodyHeight);
}

double VeltaDropdownPanelView::rowExtent(int index) const
{
    // Must match the heights compute sums into contentHeight, or the scroll limits and the rows
    // disagree; a row's extra point is the gap under its highlight.
    return state_->entries()[static_cast<std::size_t>(index)].kind == VeltaMenuEntry::Kind::separator
        ? VeltaDropdownLayout::separatorHeight
        : layout_.rowHeight + 1;
}

double VeltaDropdownPanelView::rowTop(int index) const
{
    double top = 0;
    for (int i = 0; i < index; ++i) top += rowExtent(i);
    return top;
}

QRectF VeltaDropdownPanelView::rowRect(int index) const
{
    QRectF body = bodyRect();
    return QRectF(
        body.left() + rowInset, body.top() + rowTop(index) - scroll_, body.width() - 2 * rowInset, rowExtent(index));
}

int VeltaDropdownPanelView::rowAt(const QPointF& point) const
{
    // Points in the menu's chrome or the margins hit no row, even where a scrolled row's rectangle
    // reaches there.
    if (!bodyRect().contains(point)) return -1;
    for (int i = 0; i < static_cast<int>(state_->entries().size()); ++i) {
        if (rowRect(i).contains(point)) return i;
    }
    return -1;
}

void VeltaDropdownPanelView::setScroll(double offset)
{
    // The furthest offset puts the end of the content at the body's bottom; e.g. content 330 in a
    // body of 300 allows 0 to 30.
    double limit = std::max(0.0, layout_.contentHeight - layout_.bodyHeight);
    double clamped = std::clamp(offset, 0.0, limit);
    if (clamped == scroll_) return;
    scroll_ = clamped;
    update();
}

void VeltaDropdownPanelView::scrollFocusedIntoView()
{
    auto focused = state_->focusedIndex();
    // Scrolls by the least amount that shows the whole focused row; e.g. with a body of 300, a row
    // spanning 330 to 363 moves the offset to 63.
    if (!layout_.needsScroll || !focused) return;
    double top = rowTop(*focused);
    double bottom = top + rowExtent(*focused);
    if (top < scroll_)
        setScroll(top);
    else if (bottom > scroll_ + layout_.bodyHeight)
        setScroll(bottom - layout_.bodyHeight);
}

void VeltaDropdownPanelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF menu = menuRect();
    QPainterPath shape;
    shape.addRoundedRect(menu, radius, radius);

    // Shadow: a few widening, fading layers, mostly below the menu.
    for (int layer = 4; layer >= 1; --layer) {
        double spread = layer * 3.0;
        QPainterPath halo;
        halo.addRoundedRect(
            menu.adjusted(-spread / 2, spread / 3, spread / 2, spread * 1.1), radius + spread / 2, radius + spread / 2);
        painter.fillPath(halo, veltaOpacity(palette_.shadowStrong, 0.16 / layer));
    }
    // The material: the panel fill is translucent; underneath it a near-opaque base of the
    // background keeps rows readable over busy windows, since there is no real blur.
    painter.fillPath(shape, veltaOpacity(palette_.background, palette_.highContrast ? 1.0 : 0.86));
    painter.fillPath(shape, palette_.popoverBg);
    painter.setPen(QPen(palette_.popoverBorder, palette_.hairline()));
    painter.drawPath(shape);

    painter.save();
    painter.setClipRect(bodyRect());
    const auto& entries = state_->entries();
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const auto& entry = entries[static_cast<std::size_t>(i)];
        QRectF row = rowRect(i);
        if (row.bottom() < bodyRect().top() || row.top() > bodyRect().bottom()) continue;
        if (entry.kind == VeltaMenuEntry::Kind::separator) {
            painter.setPen(QPen(palette_.railSep, palette_.hairline()));
            // The line sits 4.5 points into the 9-point separator extent, leaving about 4 points
            // on each side.
            double y = row.top() + 4 + 0.5;
            painter.drawLine(QPointF(row.left() + 6, y), QPointF(row.right() - 6, y));
            continue;
        }
        // The bottom point of each row stays empty so adjacent highlights do not touch.
        QRectF cell = row.adjusted(0, 0, 0, -1);
        // Hover and keyboard focus are tracked separately, so two rows can be highlighted at once.
        bool highlighted = entry.isSelectable() && (hovered_ == i || state_->focusedIndex() == i);
        if (highlighted) {
            QPainterPath highlight;
            highlight.addRoundedRect(cell, 8, 8);
            painter.fillPath(highlight, palette_.rowActive);
        }
        QColor ink = entry.disabled ? palette_.inkMuted : entry.destructive ? palette_.danger : palette_.text;
        double x = cell.left() + 8;
        if (style_ == VeltaDropdownStyle::select) {
            if (entry.checked) {
                // "checkmark", semibold: drawn a little heavier than other symbols.
                paintVeltaSymbol(painter, "checkmark", QRectF(x, cell.center().y() - 6, 12, 12),
                    entry.disabled ? palette_.inkMuted : palette_.accentSoftFg);
            }
            // Unchecked rows keep the check column so titles line up in the select style.
            x += checkColumn + 4;
        }
        if (!entry.systemImage.empty()) {
            paintVeltaSymbol(painter, entry.systemImage, QRectF(x, cell.center().y() - 7, 14, 14),
                entry.disabled          ? palette_.inkMuted
                    : entry.destructive ? palette_.danger
                                        : palette_.inkSecondary);
            x += symbolColumn + 6;
        }
        painter.setPen(ink);
        painter.setFont(font());
        // The title ends 8 points before the cell's right edge and is cut with an ellipsis to that
        // width.
        QRectF textRect(x, cell.top(), cell.right() - 8 - x, cell.height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(entry.title, Qt::ElideRight, static_cast<int>(textRect.width())));
    }
    painter.restore();
}

void VeltaDropdownPanelView::mouseMoveEvent(QMouseEvent* event)
{
    int row = rowAt(event->position());
    // Only selectable rows count as hovered, so separators and disabled rows never highlight.
    std::optional<int> hovered = row >= 0 && state_->entries()[static_cast<std::size_t>(row)].isSelectable()
        ? std::optional<int>(row)
        : std::nullopt;
    if (hovered != hovered_) {
        hovered_ = hovered;
        update();
    }
}

void VeltaDropdownPanelView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    int row = rowAt(event->position());
    // The panel neither closes nor runs the entry's action here; it only reports the index.
    if (row < 0 || !state_->entries()[static_cast<std::size_t>(row)].isSelectable()) return;
    if (onSelect) onSelect(row);
}

void VeltaDropdownPanelView::leaveEvent(QEvent*)
{
    hovered_.reset();
    update();
}

void VeltaDropdownPanelView::wheelEvent(QWheelEvent* event)
{
    if (!layout_.needsScroll) return;
    // Touchpads give pixel deltas; a wheel gives eighths of a degree, 120 per notch, so one notch
    // scrolls 30 points.
    QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 4.0 : QPointF(event->pixelDelta());
    // A positive delta, from the wheel turned away, moves the view towards the first row.
    setScroll(scroll_ - delta.y());
    event->accept();
}

} // namespace tovaro
