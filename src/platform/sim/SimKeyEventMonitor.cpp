#include "platform/sim/SimKeyEventMonitor.h"

#include <algorithm>

namespace tovaro {

KeyEventMonitor::MonitorID SimKeyEventMonitor::addLocalMonitor(uint64_t mask, Handler handler)
{
    MonitorID id = nextID_++;
    monitors_.push_back(Monitor{id, mask, std::make_shared<Handler>(std::move(handler))});
    return id;
}

void SimKeyEventMonitor::removeMonitor(MonitorID id)
{
    std::erase_if(monitors_, [id](const Monitor& m) { return m.id == id; });
}

bool SimKeyEventMonitor::installed(MonitorID id) const
{
    return std::any_of(monitors_.begin(), monitors_.end(), [id](const Monitor& m) { return m.id == id; });
}

KeyEventVerdict SimKeyEventMonitor::deliver(const KeyEvent& event)
{
    uint64_t bit = uint64_t{1} << static_cast<int>(event.type);
    // A handler may add or remove monitors (its own included): walk a snapshot, skip the ones
    // removed meanwhile, and keep each handler alive while it runs.
    auto snapshot = monitors_;
    for (const auto& monitor : snapshot) {
        if (!(monitor.mask & bit) || !installed(monitor.id) || !*monitor.handler) continue;
        if ((*monitor.handler)(event) == KeyEventVerdict::swallow) return KeyEventVerdict::swallow;
    }
    reached_.push_back(event);
    return KeyEventVerdict::letThrough;
}

} // namespace tovaro
