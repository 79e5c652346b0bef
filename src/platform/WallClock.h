#pragma once

#include <chrono>
#include <string>

namespace tovaro {

using WallTime = std::chrono::system_clock::time_point;

// The calendar time ("now" of log rows and reports), as opposed to the monotonic Clock that
// drives timers. Injected so tests and simulations can pin it.
// The time in the ISO 8601 internet form in UTC, whole seconds: "2025-01-31T08:15:00Z".
std::string iso8601Text(WallTime time);

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual WallTime now() const = 0;
};

class SystemWallClock final : public WallClock {
public:
    WallTime now() const override { return std::chrono::system_clock::now(); }
};

} // namespace tovaro
