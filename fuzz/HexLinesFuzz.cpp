// Arbitrary text read as lines of hexadecimal bytes in arbitrary blocks: the reader must find the
// same lines, and stop at the same malformed line, as parse does on each line of the whole text,
// however the text is cut.
//
// Input: the first byte seeds the block sizes; the rest is the text.
#include "core/Hex.h"
#include "support/HexLinesReference.h"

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

test::HexLinesRead readInBlocks(std::string_view text, uint8_t seed)
{
    test::HexLinesRead read;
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
    check(readInBlocks(text, data[0]) == test::readHexLinesWhole(text));
    return 0;
}
