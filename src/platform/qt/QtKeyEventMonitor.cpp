/*
 * Installs one event filter on the application instance, which sees key events on their way to
 * every object. Each key press or release is translated once and offered to the monitors whose
 * mask contains its type bit, and a swallowing monitor ends its delivery. Qt resends an unaccepted
 * key event to parents, or from a window to its widgets, so lastEvent_ and lastReceiver_ recognise
 * those resends to avoid offering one event twice.
 */
#include "platform/qt/QtKeyEventMonitor.h"

#include "platform/qt/QtKeyTranslation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tovaro {

namespace {

// The walk starts at the object's parent, so an object is never its own ancestor.
bool isAncestor(const QObject* ancestor, const QObject* object)
{
    for (const QObject* up = object ? object->parent() : nullptr; up; up = up->parent())
        if (up == ancestor) return true;
    return false;
}

// Only widgets count: an object is inside the window when its top-level widget's native window is
// that window.
bool isInsideWindow(const QObject* object, const QWindow* window)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->window()->windowHandle() == window;
}

} // namespace

// On any other platform, scan codes are not used, and keys are resolved by keysym or by Qt key.
QtKeyEventMonitor::QtKeyEventMonitor()
    // Both the X server's and Wayland's key codes are evdev codes moved up by 8.
    : evdevScanCodes_(QGuiApplication::platformName() == "xcb" || QGuiApplication::platformName().startsWith("wayland"))
{
    // Filtering on the application instance runs before any window or widget receives the event.
    QCoreApplication::instance()->installEventFilter(this);
}

QtKeyEventMonitor::~QtKeyEventMonitor()
{
    // The application may already be gone at destruction, in which case there is no filter to
    // remove.
    if (auto* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

KeyEventMonitor::MonitorID QtKeyEventMonitor::addLocalMonitor(uint64_t mask, Handler handler)
{
    // Ids start at 1 and only grow, so ids handed out earlier are not repeated.
    MonitorID id = nextID_++;
    // The handler is shared so that the copy taken in offer keeps it alive if it is removed during
    // delivery.
    monitors_.push_back({id, mask, std::make_shared<Handler>(std::move(handler))});
    return id;
}

void QtKeyEventMonitor::removeMonitor(MonitorID id)
{
    // Removing an unknown id changes nothing.
    std::erase_if(monitors_, [id](const Monitor& monitor) { return monitor.id == id; });
}

bool QtKeyEventMonitor::isPropagation(QObject* watched, const QEvent* event) const
{
    // The same QEvent object is sent on to each next receiver, so a pointer match marks a resend.
    // A destroyed receiver nulls the QPointer and ends the match.
    if (event != lastEvent_ || !lastReceiver_) return false;
    if (auto* window = qobject_cast<QWindow*>(lastReceiver_.data())) return isInsideWindow(watched, window);
    return isAncestor(watched, lastReceiver_);
}

bool QtKeyEventMonitor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // A recording takes every key: claiming the override keeps shortcuts from firing, and
        // the key then arrives as a key press.
        if (monitors_.empty()) return false;
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return offer(watched, event);
    default:
        return false;
    }
}

bool QtKeyEventMonitor::offer(QObject* watched, QEvent* event)
{
    if (isPropagation(watched, event)) {
        // The new receiver is recorded so the next hop is compared against it, and the resend is
        // not offered again.
        lastReceiver_ = watched;
        return false;
    }
    lastEvent_ = event;
    lastReceiver_ = watched;
    // The event is recorded even with no monitors, so its resends are still recognised.
    if (monitors_.empty()) return false;
    // The cast holds because only KeyPress and KeyRelease reach here.
    auto translated = translateKeyEvent(QtKeyInput::from(*static_cast<QKeyEvent*>(event), evdevScanCodes_));
    if (!translated) return false;
    // Bit n of a monitor's mask selects the event type whose enum value is n.
    uint64_t bit = uint64_t{1} << static_cast<unsigned>(translated->type);
    // A copy: handlers may add or remove monitors, themselves included.
    auto monitors = monitors_;
    for (const Monitor& monitor : monitors) {
        if (!(monitor.mask & bit)) continue;
        // A monitor removed by an earlier handler in this same delivery is skipped.
        bool stillInstalled = std::any_of(
            monitors_.begin(), monitors_.end(), [&](const Monitor& current) { return current.id == monitor.id; });
        if (!stillInstalled) continue;
        // The first monitor that swallows accepts the event and stops delivery, so later monitors
        // and the receiver never see it.
        if ((*monitor.handler)(*translated) == KeyEventVerdict::swallow) {
            event->accept();
            return true;
        }
    }
    return false;
}

} // namespace tovaro
