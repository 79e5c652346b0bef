/*
 * Hosts MenuBarPopoverView in a frameless, translucent tool window and manages how it opens and
 * closes. present() fits the size, places the window against the anchor, shows it with an
 * application-wide event filter, and fits once more after layout. Every close goes through
 * close(reason), which records the reason and hides. hideEvent then removes the filter and reports
 * to onClosed exactly once. Application deactivation, a press in another of the application's
 * windows, and Escape all lead to close.
 */
#include "ui/qt/PopoverWindow.h"

#include "ui/qt/MenuBarPopoverLogic.h"
#include "ui/qt/MenuBarPopoverView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tovaro {

PopoverWindow::PopoverWindow(RemoteBarViewModel& viewModel, UserDefaults& defaults)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
    , view_(new MenuBarPopoverView(viewModel, defaults, this))
{
    setObjectName("popoverWindow");
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // A height of 360 is used only until the first syncContentSize.
    resize(static_cast<int>(popoverWidth), 360);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Losing activation while shown closes the popover as deactivated.
        if (state != Qt::ApplicationActive && isVisible()) close(CloseReason::deactivated);
    });
}

PopoverWindow::~PopoverWindow()
{
    // Removes the filter in case the window is destroyed while still shown.
    qApp->removeEventFilter(this);
}

void PopoverWindow::setEnvironment(bool systemDark, bool highContrast)
{
    view_->setEnvironment(systemDark, highContrast);
}

QScreen* PopoverWindow::screenFor(const QRect& anchor) const
{
    // Tries the anchor's screen first, then the window's current screen while shown, then the
    // primary screen. The result can still be null, and callers check for that.
    if (anchor.isValid() && !anchor.isEmpty())
        if (QScreen* screen = QGuiApplication::screenAt(anchor.center())) return screen;
    if (isVisible())
        if (QScreen* screen = this->screen()) return screen;
    return QGuiApplication::primaryScreen();
}

PopoverWindow::Placement PopoverWindow::placement(const QRect& anchor, const QRect& available, const QSize& size)
{
    auto clampX = [&](int x) {
        // Keeps x between left + 6 and right + 1 - 6 - width. The max keeps the range valid when
        // the popover is wider than the area. On a 1920-wide area from 0 with width 348, x runs
        // from 6 to 1566.
        return std::clamp(x, available.left() + screenMargin,
            std::max(available.left() + screenMargin, available.right() + 1 - screenMargin - size.width()));
    };
    if (!anchor.isValid() || anchor.isEmpty())
        return {
            // With no anchor it goes to the top-right corner: x = 1566 and y = top + 6 in the
            // example above.
            QPoint(clampX(available.right() + 1 - screenMargin - size.width()), available.top() + screenMargin), false};
    // Centres on the anchor: a centre x of 1800 gives 1801 - 174 = 1627, clamped to 1566.
    const int x = clampX(anchor.center().x() + 1 - size.width() / 2);
    // A panel in the lower half of the screen: the popover opens above the icon.
    if (anchor.center().y() > available.center().y()) {
        // Opens above the icon, 4 clear of its top edge, but never higher than the area's top + 6.
        const int y = std::max(available.top() + screenMargin, anchor.top() - anchorGap - size.height());
        return {QPoint(x, y), true};
    }
    // Opens 4 below the icon: an anchor with bottom 23 gives y = 28.
    return {QPoint(x, std::max(available.top(), anchor.bottom() + 1 + anchorGap)), false};
}

void PopoverWindow::syncContentSize(bool keepTopPinned)
{
    QScreen* screen = screenFor(anchor_);
    std::optional<double> visible;
    // With no screen the height limit stays empty, and popoverHeight decides without one.
    if (screen) visible = screen->availableGeometry().height();
    view_->setFixedWidth(static_cast<int>(popoverWidth));
    const int height = static_cast<int>(std::lround(popoverHeight(view_->fittingHeight(), visible)));
    const QSize size(static_cast<int>(popoverWidth), height);
    // An unchanged size leaves the geometry alone.
    if (size == this->size()) return;
    const QRect before = geometry();
    resize(size);
    // A popover opened upward keeps its bottom edge: the new top is the old bottom + 1 - height.
    if (keepTopPinned && isVisible() && growsUpward_) move(before.left(), before.bottom() + 1 - height);
}

void PopoverWindow::present(const QRect& anchor, bool activate)
{
    anchor_ = anchor;
    // Clears any reason left over, so a later hide is not reported with it.
    closing_.reset();
    // The size has to be known before placement can use it.
    syncContentSize(false);
    QScreen* screen = screenFor(anchor);
    // With no screen the window's own size, placed at the origin, stands in as the area.
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
    const Placement place = placement(anchor, available, size());
    growsUpward_ = place.growsUpward;
    move(place.topLeft);
    if (!isVisible()) {
        // The filter goes on only when the window becomes visible; hideEvent takes it off again.
        qApp->installEventFilter(this);
        show();
    }
    raise();
    if (activate) activateWindow();
    // No control starts with the focus ring.
    setFocus(Qt::OtherFocusReason);
    // Once the content has laid itself out in the shown window, fit again.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible()) return;
        syncContentSize(true);
        setFocus(Qt::OtherFocusReason);
    });
}

void PopoverWindow::dismiss()
{
    if (isVisible()) close(CloseReason::requested);
}

void PopoverWindow::close(CloseReason reason)
{
    // Closing a hidden window does nothing, so onClosed is never reported twice.
    if (!isVisible()) return;
    closing_ = reason;
    hide();
}

void PopoverWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    qApp->removeEventFilter(this);
    // A hide that did not come through close() is reported as requested.
    const CloseReason reason = closing_.value_or(CloseReason::requested);
    closing_.reset();
    if (onClosed) onClosed(reason);
}

void PopoverWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close(CloseReason::escape);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PopoverWindow::ownsWidget(const QWidget* widget) const
{
    // The popover itself, or a window it opened (the dropdown panel is its child window).
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == this) return true;
    return false;
}

bool PopoverWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && isVisible()) {
        // A press in another window of the application (the first one it reaches is enough).
        auto* widget = qobject_cast<QWidget*>(watched);
        // A press on a widget outside the popover closes it.
        if (widget && !ownsWidget(widget)) close(CloseReason::outsideClick);
    }
    // Never consumes the event, so the press still reaches its target.
    return false;
}

} // namespace tovaro
