#pragma once

#include "platform/KeyEventMonitor.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QEvent;

namespace tovaro {

// The application's local key monitors on Qt: one application-wide event filter offers every key
// event sent to the application's windows to the installed monitors, in installation order,
// before any window sees it, translated to the keys the rest of the application uses
// (QtKeyTranslation). A monitor that swallows an event ends its delivery. While a monitor is
// installed, no shortcut of a window takes a key first: the key reaches the monitors as a key
// press. Main thread only.
class QtKeyEventMonitor final : public QObject, public KeyEventMonitor {
public:
    QtKeyEventMonitor();
    ~QtKeyEventMonitor() override;

    MonitorID addLocalMonitor(uint64_t mask, Handler handler) override;
    void removeMonitor(MonitorID id) override;

    size_t monitorCount() const { return monitors_.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Monitor {
        MonitorID id = 0;
        uint64_t mask = 0;
        std::shared_ptr<Handler> handler;
    };

    // Whether this is the event last offered, travelling on from its first receiver to a parent
    // (or from its window to a widget in it) because nobody took it.
    bool isPropagation(QObject* watched, const QEvent* event) const;
    bool offer(QObject* watched, QEvent* event);

    std::vector<Monitor> monitors_;
    MonitorID nextID_ = 1;
    bool evdevScanCodes_;
    const QEvent* lastEvent_ = nullptr;
    QPointer<QObject> lastReceiver_;
};

} // namespace tovaro
