#pragma once

#include "core/RawValue.h"
#include "platform/WallClock.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tovaro {

// The source of a signal-log row.
enum class SignalChannel { iohid, btleLog, atvv, system };

inline constexpr std::array<SignalChannel, 4> allSignalChannels{
    SignalChannel::iohid, SignalChannel::btleLog, SignalChannel::atvv, SignalChannel::system};

// The text shown in the log and the diagnostics summary ("IOHID", "BTLEServer", ...).
std::string_view rawValue(SignalChannel channel);
template <> inline std::span<const SignalChannel> allCases<SignalChannel>()
{
    return allSignalChannels;
}
// The case's own name ("iohid", "btleLog", "atvv", "system"), as machine-readable output uses it.
std::string_view caseName(SignalChannel channel);

// One row of the signal log, identified by `id`. Rows are values that nobody edits after
// creation; only the view model's appendLog adds them to the log.
struct SignalLogEntry {
    // Every field but the id, which is made fresh here.
    SignalLogEntry(WallTime timestamp, SignalChannel channel, std::string code, std::string rawHex, std::string event,
        std::string actionSummary, bool isWarning);

    std::string id;
    WallTime timestamp;
    SignalChannel channel;
    std::string code;
    std::string rawHex;
    std::string event;
    std::string actionSummary;
    bool isWarning;

    bool operator==(const SignalLogEntry&) const = default;

    // A random (version 4) UUID in its upper-case text form, e.g. "1B4E28BA-2FA1-4D3B-A3F5-EF19B5A7633B".
    static std::string makeId();
};

} // namespace tovaro
