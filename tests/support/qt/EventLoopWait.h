#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace tovaro::testing {

// Runs the Qt event loop of this thread until `condition` holds or `timeoutSeconds` pass;
// returns whether it held. The loop blocks waiting for events (woken at least ten times over the
// timeout, so it always notices the deadline); it never sleeps in slices.
inline bool runEventsUntil(const std::function<bool()>& condition, double timeoutSeconds)
{
    QDeadlineTimer deadline(static_cast<qint64>(timeoutSeconds * 1000), Qt::PreciseTimer);
    // Repeating and precise: a wake-up that comes a little before the deadline is followed by
    // another, so the wait ends with a failure instead of blocking for good.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(std::max(1, static_cast<int>(timeoutSeconds * 1000 / 10)));
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace tovaro::testing
