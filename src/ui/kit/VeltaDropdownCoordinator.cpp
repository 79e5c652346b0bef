/*
 * Runs the application's single dropdown panel. toggle computes a layout from the anchor's global
 * rectangle and its screen, creates the panel window over a shared state, fades it in and installs
 * an application-wide event filter. dismiss undoes all of that and then fires the dismiss
 * callback. The filter sends mouse presses, keys and parent-window changes to dismiss, to the
 * state's focus moves, or to the focused action. Every path that runs an entry's action dismisses
 * first, so the action runs with no panel open.
 */
#include "ui/kit/VeltaDropdownCoordinator.h"

#include "ui/kit/VeltaDropdownPanelView.h"
#include "ui/kit/VeltaDropdownState.h"
#include "ui/kit/VeltaMotion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>

namespace tovaro {

namespace {

bool isInside(const QObject* object, const QWidget* container)
{
    for (auto* widget = qobject_cast<const QWidget*>(object); widget; widget = widget->parentWidget()) {
        if (widget == container) return true;
    }
    return false;
}

} // namespace

VeltaDropdownCoordinator& VeltaDropdownCoordinator::shared()
{
    // Created on first use and never destroyed.
    static VeltaDropdownCoordinator* coordinator = new VeltaDropdownCoordinator;
    return *coordinator;
}

void VeltaDropdownCoordinator::toggle(QObject* owner, QWidget* anchor, Request request)
{
    if (panel_ && activeOwner_ == owner) {
        dismiss();
        return;
    }
    // Closing any other owner's panel first keeps at most one open; it also fires that panel's
    // onDismiss before the new one is set.
    dismiss();
    if (!anchor || !anchor->window()) return;
    QWidget* parentWindow = anchor->window();

    // Anchor rectangle in global coordinates for the layout; screenArea stays empty when no screen
    // at all is found.
    QRectF anchorRect(QPointF(anchor->mapToGlobal(QPoint(0, 0))), QSizeF(anchor->size()));
    std::optional<QRectF> screenArea;
    QScreen* screen = parentWindow->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) screenArea = QRectF(screen->availableGeometry());
    layout_ = VeltaDropdownLayout::compute(request.entries, request.style, request.minWidth, request.maxHeight,
        request.alignTrailing, anchorRect, screenArea);

    // The layout has already read the entries; only then are they moved into the shared state.
    state_ = std::make_shared<VeltaDropdownState>(std::move(request.entries));
    panel_ = new VeltaDropdownPanelView(request.palette, state_, request.style, *layout_, parentWindow);
    // Copies the parent's stay-on-top flag, so the panel is not left beneath an always-on-top
    // window.
    if (parentWindow->windowFlags() & Qt::WindowStaysOnTopHint) panel_->setWindowFlag(Qt::WindowStaysOnTopHint);
    // dismiss clears this callback before releasing the panel, so no selection arrives after
    // closing.
    panel_->onSelect = [this](int index) { choose(index); };
    activeParent_ = parentWindow;
    activeOwner_ = owner;
    anchor_ = anchor;
    onDismissCallback_ = std::move(request.onDismiss);

    if (VeltaMotion::reduceMotion()) {
        panel_->show();
    } else {
        panel_->setWindowOpacity(0.0);
        panel_->show();
        // Parented to the panel and deleted when it stops, so the animation never outlives the
        // panel.
        auto* fade = new QPropertyAnimation(panel_, "windowOpacity", panel_);
        fade->setDuration(120);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }

    // The application-wide filter sees every event of every object: clicks, keys and the parent
    // window's own moves and closing.
    qApp->installEventFilter(this);
    // The connection is made only when the application is active at the moment the panel opens.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
        applicationState_
            = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                  if (state != Qt::ApplicationActive) dismiss();
              });
    }
    monitoring_ = true;
}

void VeltaDropdownCoordinator::dismiss()
{
    // monitoring_ keeps a repeated dismiss, e.g. from toggle and then from a parent-window event,
    // from removing the filter or disconnecting twice.
    if (monitoring_) {
        qApp->removeEventFilter(this);
        disconnect(applicationState_);
        monitoring_ = false;
    }
    if (panel_) {
        VeltaDropdownPanelView* panel = panel_;
        // Cleared before hiding so any re-entrant dismiss or filter call finds no open panel;
        // deleteLater defers deletion to the event loop, as this may run inside the panel's own
        // event handling.
        panel_ = nullptr;
        panel->onSelect = nullptr;
        panel->hide();
        panel->deleteLater();
    }
    activeParent_ = nullptr;
    activeOwner_ = nullptr;
    anchor_ = nullptr;
    layout_.reset();
    // exchange empties the stored callback before running it, so a callback that calls dismiss or
    // toggle does not run itself twice.
    if (auto callback = std::exchange(onDismissCallback_, nullptr)) callback();
}

bool VeltaDropdownCoordinator::isOpen(const QObject* owner) const
{
    return panel_ && activeOwner_ == owner;
}

VeltaDropdownPanelView* VeltaDropdownCoordinator::activePanel() const
{
    return panel_;
}

void VeltaDropdownCoordinator::choose(int index)
{
    // A stale or out-of-range index does nothing; the action is copied out before dismiss so it
    // runs with the panel closed.
    if (!state_ || index < 0 || index >= static_cast<int>(state_->entries().size())) return;
    auto action = state_->entries()[static_cast<std::size_t>(index)].action;
    dismiss();
    if (action) action();
}

bool VeltaDropdownCoordinator::handleMousePress(QObject* watched)
{
    if (!qobject_cast<QWidget*>(watched)) return false;
    // Presses inside the panel go on to its rows.
    if (isInside(watched, panel_)) return false;
    if (anchor_ && isInside(watched, anchor_)) {
        dismiss();
        return true;
    }
    dismiss();
    // Any other press closes the panel but still reaches its target.
    return false;
}

bool VeltaDropdownCoordinator::handleKeyPress(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // state_ is set whenever a panel opens, and the filter reaches this only while a panel
        // exists.
        auto action = state_->focusedAction();
        if (!action) return false;
        dismiss();
        action();
        return true;
    }
    case Qt::Key_Escape:
        dismiss();
        return true;
    case Qt::Key_Home:
        state_->moveToEdge(true);
        return true;
    case Qt::Key_End:
        state_->moveToEdge(false);
        return true;
    case Qt::Key_Down:
        state_->move(1);
        return true;
    case Qt::Key_Up:
        state_->move(-1);
        return true;
    default:
        return false;
    }
}

bool VeltaDropdownCoordinator::eventFilter(QObject* watched, QEvent* event)
{
    if (!panel_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons, such as the middle one, leave the panel open.
        if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) return false;
        return handleMousePress(watched);
    }
    case QEvent::KeyPress:
        // A key press reaches the filter first on its window, then on the focused widget.
        if (!qobject_cast<QWidget*>(watched)) return false;
        return handleKeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Close:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        // Only the anchor's window counts; these events still pass on to it.
        if (watched == activeParent_) dismiss();
        return false;
    default:
        return false;
    }
}

} // namespace tovaro
