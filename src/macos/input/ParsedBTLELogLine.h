#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

namespace tovaro {

// What one line of the unified log says about the remote: a bluetoothd dispatch line naming the
// device behind the next packets, a BTLEServer input report with its bytes, or the same report
// line with the bytes hidden as "<private>".
struct ParsedBTLELogLine {
    enum class Kind { dispatch, report, redacted };

    struct Dispatch {
        std::string deviceUUID; // upper-cased
        bool operator==(const Dispatch&) const = default;
    };
    struct Report {
        int64_t reportID = 0;
        std::vector<uint8_t> bytes;
        bool operator==(const Report&) const = default;
    };
    struct Redacted {
        int64_t reportID = 0;
        bool operator==(const Redacted&) const = default;
    };

    std::variant<Dispatch, Report, Redacted> value;

    static ParsedBTLELogLine dispatch(std::string deviceUUID) { return {Dispatch{std::move(deviceUUID)}}; }
    static ParsedBTLELogLine report(int64_t reportID, std::vector<uint8_t> bytes)
    {
        return {Report{reportID, std::move(bytes)}};
    }
    static ParsedBTLELogLine redacted(int64_t reportID) { return {Redacted{reportID}}; }

    Kind kind() const { return static_cast<Kind>(value.index()); }
    const Dispatch* asDispatch() const { return std::get_if<Dispatch>(&value); }
    const Report* asReport() const { return std::get_if<Report>(&value); }
    const Redacted* asRedacted() const { return std::get_if<Redacted>(&value); }

    bool operator==(const ParsedBTLELogLine&) const = default;
};

// Readable form for test failures and diagnostics: dispatch(…), report(1, [03]), redacted(1).
std::ostream& operator<<(std::ostream& out, const ParsedBTLELogLine& line);

} // namespace tovaro
