#include "input/ReportAttributionState.h"

#include "core/Text.h"

#include <cmath>

namespace tovaro {

void ReportAttributionState::recordDispatch(std::string_view uuid, double at)
{
    lastDispatchUUID = text::upperCased(uuid);
    lastDispatchTime = at;
}

bool ReportAttributionState::shouldAccept(uint16_t usage, double at) const
{
    // A release is never withheld while the log channel holds a key down: a lost release would
    // leave the key pressed.
    if (usage == 0 && activeUsage) return true;
    if (!targetDeviceUUID || targetDeviceUUID->empty()) return true;
    if (!lastDispatchUUID || !lastDispatchTime) return true;
    // Too old to say who sent this report.
    if (std::fabs(at - *lastDispatchTime) > attributionWindow) return true;
    return *lastDispatchUUID == text::upperCased(*targetDeviceUUID);
}

} // namespace tovaro
