#pragma once

#include <optional>

namespace tovaro {

// Why a hands-free session stops by itself for lack of a recording application.
enum class MicIdleStopReason {
    clientStopped, // an application was recording and stopped
    neverOpened, // no application started recording
};

// Watches, tick by tick, whether another application records while the remote's microphone is
// open by the host, and says when the session should end: a second after the last recording
// client went away, or after 12 s when none ever came. An unknown answer (a system that cannot
// tell) never stops anything. Times are seconds of the main queue's clock. A plain value.
struct MicInputIdleTracker {
    bool enabled = false;
    std::optional<double> startedAt;
    bool sawActiveClient = false;
    std::optional<double> idleSince;
    double stopAfterClientIdleSeconds = 1.0;
    double stopIfNeverOpenedSeconds = 12.0;

    void begin(double now, bool enable);
    // Disables; the two durations keep their values.
    void reset();
    std::optional<MicIdleStopReason> update(std::optional<bool> hasActiveInputClient, double now);

    bool operator==(const MicInputIdleTracker&) const = default;
};

} // namespace tovaro
