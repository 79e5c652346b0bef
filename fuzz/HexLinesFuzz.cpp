// Arbitrary text read as lines of hexadecimal bytes in arbitrary blocks: the reader must find the
// same lines, and stop at the same malformed line, as parse does on each line of the whole text,
// however the text is cut.
//
// Input: the first byte seeds the block sizes; the rest is the text.
#include "core/Hex.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

using namespace tovaro;

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

struct Read {
    std::vector<hex::Bytes> lines;
    size_t errorLine = 0;
    bool operator==(const Read&) const = default;
};

Read readWhole(std::string_view text)
{
    Read read;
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

Read readInBlocks(std::string_view text, uint8_t seed)
{
    Read read;
    hex::Bytes current;
    hex::LineReader reader;
    reader.onBytes = [&](std::span<const uint8_t> piece) {
        check(!piece.empty());
        current.insert(current.end(), piece.begin(), piece.end());
    };
    reader.onLineEnd = [&] { read.lines.push_back(std::exchange(current, {})); };
    bool ok = true;
    size_t at = 0;
    unsigned state = seed;
    while (ok && at < text.size()) {
        state = state * 1103515245u + 12345u;
        const size_t block = 1 + (state >> 16) % 97;
        ok = reader.feed(text.substr(at, block));
        at += block;
    }
    ok = ok && reader.finish();
    read.errorLine = reader.errorLine();
    check(ok == (read.errorLine == 0));
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    check(readInBlocks(text, data[0]) == readWhole(text));
    return 0;
}
