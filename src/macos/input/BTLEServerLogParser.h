#pragma once

#include "macos/input/ParsedBTLELogLine.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

// Reads the unified-log lines that carry the remote's button reports on firmware whose short
// key packets BTLEServer does not turn into HID input reports. What a report's bytes mean is
// HidUsageDecoder's. Stateless; every function is safe on any thread and on any bytes, valid
// UTF-8 or not.
class BTLEServerLogParser {
public:
    // A line without its terminator. Nothing when the line is neither a readable report line
    // nor a dispatch line.
    static std::optional<ParsedBTLELogLine> parse(std::string_view line);

    // Pairs of hexadecimal digits, nothing else (no blanks, no prefix); empty or odd → nothing.
    static std::optional<std::vector<uint8_t>> decodeHex(std::string_view text);

    // "01 AB": two upper-case digits per byte, single blanks between.
    static std::string formatHex(std::span<const uint8_t> bytes);

    // Internals, public only so that tests can reach them directly.
    struct detail {
        // The digits after "bytes = 0x" in a brace-enclosed value such as
        // "{length = 1, bytes = 0x03}". `value` must begin with "{". The result points into it.
        static std::optional<std::string_view> bytesField(std::string_view value);
    };
};

} // namespace tovaro
