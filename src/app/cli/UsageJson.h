#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace tovaro::cli {

// The JSON the decoding commands print for a decoded usage: "0x" and four upper-case digits,
// or null. The button code is null for a release (usage 0), which names no button.
nlohmann::ordered_json usageJson(std::optional<uint16_t> usage);
nlohmann::ordered_json buttonCodeJson(std::optional<uint16_t> usage);

// One JSON value per line, keys in the order they were set; bytes that are not UTF-8 become U+FFFD instead of failing.
std::string jsonLine(const nlohmann::ordered_json& value);

} // namespace tovaro::cli
