/*
 * Builds each desktop's hint lists: loopback words first, fallback microphone words second.
 */
#include "voice/AudioDeviceHints.h"

namespace tovaro {

AudioDeviceHints AudioDeviceHints::macOS()
{
    return {{"Vendrel", "BlackHole"}, {"Wireless Mic Rx", "Studio Display"}};
}

AudioDeviceHints AudioDeviceHints::linuxDesktop()
{
    return {{"Vendrel"}, {}};
}

} // namespace tovaro
