#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QPainter;

namespace tovaro {

// A sheet shown over a window's content, as a window's own sheet: the content is dimmed with
// dialogOverlay and takes no clicks, the sheet sits centred near the top with a shadow and has
// the keyboard focus. Keys the sheet leaves alone go no further than the cover; Escape among them
// asks onEscape. The cover follows its host's size. Main thread only.
class SheetOverlay : public QWidget {
public:
    // Shows `sheet` (the overlay takes it) over `host`.
    static SheetOverlay* present(QWidget* host, QWidget* sheet, const VeltaPalette& palette);

    QWidget* sheet() const { return sheet_; }
    // Hides the cover at once and deletes it with its sheet later.
    void dismiss();

    std::function<void()> onEscape;

    // The surface sheets draw themselves on: the ambient background without a top rim, rounded,
    // with a hairline edge.
    static void paintSheetSurface(QPainter& painter, const QRectF& rect, const VeltaPalette& palette);
    static constexpr double cornerRadius = 14;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SheetOverlay(QWidget* host, QWidget* sheet, const VeltaPalette& palette);
    void placeSheet();

    QPointer<QWidget> host_;
    QWidget* sheet_;
    VeltaPalette palette_;
};

} // namespace tovaro
