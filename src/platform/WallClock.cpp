#include "platform/WallClock.h"

#include <ctime>

namespace tovaro {

std::string iso8601Text(WallTime time)
{
    // Fractions are dropped (rounded down, also before 1970), as the internet date-time form has none.
    auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    std::time_t t = static_cast<std::time_t>(seconds.time_since_epoch().count());
    std::tm utc{};
    if (!::gmtime_r(&t, &utc)) return {};
    char text[64];
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, length);
}

} // namespace tovaro
