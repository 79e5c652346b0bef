/*
 * Holds the per-tick stop decision for a hands-free session. begin arms it with a start time,
 * update is called on each tick with whether an external client records (or an unknown answer),
 * and reset disarms it. Once a client has been seen, an unbroken idle run of the stop duration
 * ends the session.
 */
#include "app/MicInputIdleTracker.h"

namespace tovaro {

void MicInputIdleTracker::begin(double now, bool enable)
{
    startedAt = now;
    sawActiveClient = false;
    idleSince.reset();
    enabled = enable;
}

void MicInputIdleTracker::reset()
{
    enabled = false;
    startedAt.reset();
    idleSince.reset();
    sawActiveClient = false;
}

std::optional<MicIdleStopReason> MicInputIdleTracker::update(std::optional<bool> hasActiveInputClient, double now)
{
    if (!enabled || !hasActiveInputClient) return std::nullopt;
    if (*hasActiveInputClient) {
        sawActiveClient = true;
        idleSince.reset();
        return std::nullopt;
    }
    if (sawActiveClient) {
        if (!idleSince) idleSince = now;
        if (now - *idleSince >= stopAfterClientIdleSeconds) return MicIdleStopReason::clientStopped;
        return std::nullopt;
    }
    // Reached only while no client has ever recorded: begun at 0, a tick at 12 returns
    // neverOpened, and a tick at 11.9 returns nothing.
    if (startedAt && now - *startedAt >= stopIfNeverOpenedSeconds) return MicIdleStopReason::neverOpened;
    return std::nullopt;
}

} // namespace tovaro
