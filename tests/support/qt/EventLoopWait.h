#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace tovaro::testing {

// Runs the Qt event loop of this thread until `condition` holds or `timeoutSeconds` pass;
// returns whether it held. The loop blocks waiting for events, it never sleeps in slices.
inline bool runEventsUntil(const std::function<bool()>& condition, double timeoutSeconds)
{
    QDeadlineTimer deadline(static_cast<qint64>(timeoutSeconds * 1000));
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(static_cast<int>(timeoutSeconds * 1000));
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace tovaro::testing
