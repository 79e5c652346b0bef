/*
 * Starts a window-system move of the top-level window on a left press and records whether the
 * platform accepted it.
 */
#include "ui/kit/WindowDragArea.h"

#include <QMouseEvent>
#include <QWindow>

namespace tovaro {

WindowDragArea::WindowDragArea(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void WindowDragArea::mousePressEvent(QMouseEvent* event)
{
    // Reset on every press, so the flag reflects only the latest one.
    lastPressStartedMove_ = false;
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (QWindow* handle = window()->windowHandle()) lastPressStartedMove_ = handle->startSystemMove();
    // The left press is accepted even when no move started, so it never reaches the parent.
    event->accept();
}

} // namespace tovaro
