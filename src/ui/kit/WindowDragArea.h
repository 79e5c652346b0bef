#pragma once

#include <QWidget>

namespace tovaro {

// A transparent area whose mouse-down starts moving its window through the window system
// (QWindow::startSystemMove), as a title bar does; frameless windows put it under their title
// band. Where the platform cannot move windows for us, nothing happens: the window is never
// moved by hand from mouse events.
class WindowDragArea : public QWidget {
public:
    explicit WindowDragArea(QWidget* parent = nullptr);
    // Whether the last press started a system move (for tests and diagnostics).
    bool lastPressStartedMove() const { return lastPressStartedMove_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool lastPressStartedMove_ = false;
};

} // namespace tovaro
