/*
 * Counts a device as virtual only when it has no hardware flag, no bus, and an api other than alsa
 * or bluez5.
 */
#include "platform/linux/PulseServerState.h"

namespace tovaro {

bool pulseDeviceIsVirtual(std::string_view bus, std::string_view api, bool hardware)
{
    return !(hardware || !bus.empty() || api == "alsa" || api == "bluez5");
}

} // namespace tovaro
