// Random output of the log tool in random chunks: every complete line of at most the limit must
// come out exactly once and in order, nothing longer may come out, and the splitter must never
// hold more than the limit.
//
// Input: four bytes seed the chunk sizes; the rest is the stream, where 0xFE b1 b2 stands for a
// run of 65472 to 65599 bytes (around the limit) and 0xFD b for a run of b × 512 bytes, so that short
// inputs reach long lines. A second splitter with a tiny limit, taken from the seed, runs over
// the same chunks to reach the boundaries with small inputs.
#include "macos/input/LogLineSplitter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using tovaro::LogLineSplitter;

namespace {

constexpr size_t maxStream = 1024 * 1024;

void check(bool condition)
{
    if (!condition) std::abort();
}

std::string expand(const uint8_t* data, size_t size)
{
    std::string stream;
    for (size_t i = 0; i < size && stream.size() < maxStream; ++i) {
        if (data[i] == 0xFE && i + 2 < size) {
            size_t length = LogLineSplitter::defaultLimit - 64 + ((data[i + 1] << 8 | data[i + 2]) % 128);
            stream.append(length, 'r');
            i += 2;
        } else if (data[i] == 0xFD && i + 1 < size) {
            stream.append(size_t(data[i + 1]) * 512, 'q');
            i += 1;
        } else {
            stream.push_back(static_cast<char>(data[i]));
        }
    }
    if (stream.size() > maxStream) stream.resize(maxStream);
    return stream;
}

std::vector<std::string_view> expectedLines(std::string_view stream, size_t limit)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t newline; (newline = stream.find('\n', start)) != std::string_view::npos; start = newline + 1) {
        if (newline - start <= limit) lines.push_back(stream.substr(start, newline - start));
    }
    return lines;
}

struct Checked {
    explicit Checked(std::string_view stream, size_t limit)
        : splitter(limit)
        , expected(expectedLines(stream, limit))
    {
    }

    void feed(std::string_view chunk)
    {
        splitter.feed(chunk, [this](std::string_view line) {
            check(line.size() <= splitter.limit());
            check(next < expected.size() && line == expected[next]);
            ++next;
        });
        check(splitter.bufferedBytes() <= splitter.limit());
    }

    void finish() const { check(next == expected.size()); }

    LogLineSplitter splitter;
    std::vector<std::string_view> expected;
    size_t next = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t seed = 0x9E3779B9u;
    if (size >= 4) {
        seed ^= uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
        data += 4;
        size -= 4;
    }
    std::string stream = expand(data, size);

    Checked full(stream, LogLineSplitter::defaultLimit);
    Checked tiny(stream, 1 + seed % 24);
    check(full.splitter.bufferCapacity() <= LogLineSplitter::defaultLimit);

    uint32_t state = seed | 1;
    auto random = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    size_t position = 0;
    while (position < stream.size()) {
        uint32_t r = random();
        size_t length;
        switch (r % 4) {
        case 0:
            length = r % 8;
            break; // including empty chunks
        case 1:
            length = 1 + r % 64;
            break;
        case 2:
            length = 1 + r % 4096;
            break;
        default:
            length = 1 + r % 131072;
            break;
        }
        std::string_view chunk = std::string_view(stream).substr(position, length);
        full.feed(chunk);
        tiny.feed(chunk);
        position += chunk.size();
    }
    full.finish();
    tiny.finish();
    check(full.splitter.bufferCapacity() <= LogLineSplitter::defaultLimit);
    return 0;
}
