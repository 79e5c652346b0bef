/*
 * Dims a host widget and shows another widget above it as a modal sheet. present creates the
 * overlay as a child covering the host, reparents the sheet into it, raises it and gives the sheet
 * focus. An event filter on the host resizes the cover and re-centres the sheet whenever the host
 * resizes. Key presses and clicks that reach the cover are accepted so they never fall through to
 * the host, and Escape calls onEscape. dismiss removes the filter, hides the cover and schedules
 * its deletion, which also deletes the sheet, now its child.
 */
#include "ui/qt/SheetOverlay.h"

#include "ui/kit/VeltaAuroraBackground.h"
#include "ui/kit/VeltaColor.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tovaro {

namespace {
constexpr double sheetRadius = SheetOverlay::cornerRadius;
// The most space left above the sheet; shorter hosts use less.
constexpr double topMargin = 56;
} // namespace

void SheetOverlay::paintSheetSurface(QPainter& painter, const QRectF& rect, const VeltaPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Insets the path by half a pixel so the hairline stroke lies entirely inside rect.
    shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.setClipPath(shape);
    paintVeltaAurora(painter, rect, palette, false);
    // Clipping is turned off before the border is stroked, so the outer half of the line is not
    // cut away.
    painter.setClipping(false);
    painter.setPen(QPen(palette.popoverBorder, palette.hairline()));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

SheetOverlay* SheetOverlay::present(QWidget* host, QWidget* sheet, const VeltaPalette& palette)
{
    auto* overlay = new SheetOverlay(host, sheet, palette);
    overlay->show();
    overlay->raise();
    sheet->setFocus(Qt::OtherFocusReason);
    return overlay;
}

SheetOverlay::SheetOverlay(QWidget* host, QWidget* sheet, const VeltaPalette& palette)
    : QWidget(host)
    , host_(host)
    , sheet_(sheet)
    , palette_(palette)
{
    setObjectName("sheetOverlay");
    // Mouse events the cover does not handle are kept from propagating to the host underneath.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    // The sheet becomes a child of the overlay from here on, so it is deleted along with it.
    sheet_->setParent(this);
    sheet_->setFocusPolicy(Qt::StrongFocus);
    setGeometry(host->rect());
    placeSheet();
    // The host's resize events drive re-layout; dismiss removes this filter again.
    host->installEventFilter(this);
}

void SheetOverlay::dismiss()
{
    // host_ is a QPointer, so the filter is removed only while the host still exists.
    if (host_) host_->removeEventFilter(this);
    hide();
    deleteLater();
}

void SheetOverlay::placeSheet()
{
    // Uses the sheet's current size unless it has never been sized, and never goes below its
    // minimum hint.
    QSize size = sheet_->size().isEmpty() ? sheet_->sizeHint() : sheet_->size();
    size = size.expandedTo(sheet_->minimumSizeHint());
    int x = std::max(0, (width() - size.width()) / 2);
    // With a host of 800×600 and a 400×300 sheet, x is 200 and y is min(56, 150) = 56. With a host
    // height of 320, y is 10. If the sheet is taller than the host, y is clamped to 0.
    int y = std::max(0, std::min(static_cast<int>(topMargin), (height() - size.height()) / 2));
    sheet_->setGeometry(x, y, size.width(), size.height());
}

bool SheetOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Resize) {
        setGeometry(host_->rect());
        placeSheet();
    }
    // Resize events are observed and then passed on, never consumed.
    return QWidget::eventFilter(watched, event);
}

void SheetOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette_.dialogOverlay);
    // A soft shadow under the sheet.
    QRectF under = QRectF(sheet_->geometry());
    // Draws four widening rounded rings, extended more below than above. The outer layer has a
    // spread of 12 and 4% opacity, the inner one a spread of 3 and 16%; where they overlap, the
    // shadow darkens toward the sheet.
    for (int layer = 4; layer >= 1; --layer) {
        double spread = layer * 3.0;
        QPainterPath shadow;
        shadow.addRoundedRect(
            under.adjusted(-spread, -spread / 2, spread, spread * 1.5), sheetRadius + spread, sheetRadius + spread);
        painter.fillPath(shadow, veltaOpacity(palette_.shadowStrong, 0.16 / layer));
    }
}

void SheetOverlay::keyPressEvent(QKeyEvent* event)
{
    // Escape is swallowed even when no onEscape is set.
    if (event->key() == Qt::Key_Escape && onEscape) onEscape();
    // The content under the cover hears nothing while the sheet is shown.
    event->accept();
}

void SheetOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace tovaro
