#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro::hex {

using Bytes = std::vector<uint8_t>;

// Two upper-case hexadecimal digits per byte, joined by `separator` ("" for none).
std::string format(std::span<const uint8_t> bytes, std::string_view separator = " ");
// Parses hexadecimal digits, ignoring ASCII white space between bytes (pairs may not be split).
// An odd number of digits or any other character gives nullopt.
std::optional<Bytes> parse(std::string_view text);
// "0x" followed by the value in `digits` upper-case hexadecimal digits (more when needed).
std::string formatValue(uint64_t value, int digits);
int digitValue(char c); // -1 when not a hexadecimal digit

} // namespace tovaro::hex
