#pragma once

#include "core/Hex.h"

#include <algorithm>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

namespace tovaro::test {

// Lines of hexadecimal bytes read the plain way, all text at once: split at '\n', lines of
// nothing but ' ', '\t' and '\r' and lines whose first other character is '#' skipped, every
// other line read with hex::parse. The reference for readers that take the text in blocks.
struct HexLinesRead {
    std::vector<hex::Bytes> lines;
    size_t errorLine = 0; // 1-based; 0 when every line was read
    bool operator==(const HexLinesRead& other) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const HexLinesRead& read)
{
    out << read.lines.size() << " lines, error at line " << read.errorLine << ":";
    for (const auto& line : read.lines) out << " [" << hex::format(line) << "]";
    return out;
}

inline HexLinesRead readHexLinesWhole(std::string_view text)
{
    HexLinesRead read;
    size_t number = 0, start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#') continue;
        auto bytes = hex::parse(line);
        if (!bytes) {
            read.errorLine = number;
            break;
        }
        read.lines.push_back(std::move(*bytes));
    }
    return read;
}

} // namespace tovaro::test
