#pragma once

#include "platform/KeyEventMonitor.h"

#include <memory>
#include <vector>

namespace tovaro {

// The simulated application's key events: tests feed events with deliver(), which offers each to
// the installed monitors in installation order, as the platform does, and remembers the events
// that got through to the windows. Main queue only.
class SimKeyEventMonitor final : public KeyEventMonitor {
public:
    MonitorID addLocalMonitor(uint64_t mask, Handler handler) override;
    void removeMonitor(MonitorID id) override;

    // Offers the event to the monitors whose mask covers its type; the first that swallows it
    // ends the delivery. Returns what happened to it.
    KeyEventVerdict deliver(const KeyEvent& event);

    size_t monitorCount() const { return monitors_.size(); }
    // Events that no monitor swallowed, in delivery order.
    const std::vector<KeyEvent>& reachedWindows() const { return reached_; }

private:
    struct Monitor {
        MonitorID id = 0;
        uint64_t mask = 0;
        std::shared_ptr<Handler> handler;
    };
    bool installed(MonitorID id) const;

    std::vector<Monitor> monitors_;
    MonitorID nextID_ = 1;
    std::vector<KeyEvent> reached_;
};

} // namespace tovaro
