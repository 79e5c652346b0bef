#pragma once

#include <cstdint>
#include <functional>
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

// Reads text made of lines of bytes in hexadecimal, as `parse` reads one line, while the text
// arrives in blocks of any size; a line may span blocks and is never held whole, so memory does
// not grow with the length of a line or of the text. Lines end at '\n'. A line that holds
// nothing but ' ', '\t' and '\r', or whose first other character is '#', is skipped.
class LineReader {
public:
    // Bytes of the current line in order; a long line arrives in several pieces.
    std::function<void(std::span<const uint8_t>)> onBytes;
    // A line of bytes (perhaps of none) ended.
    std::function<void()> onLineEnd;

    // False from the first malformed line on; nothing after it is read.
    bool feed(std::string_view text);
    // The end of the text, which also ends a last line without '\n'.
    bool finish();
    // The 1-based number of the malformed line, 0 while there is none.
    size_t errorLine() const { return failed_ ? line_ : 0; }

private:
    enum class Mode { start, skip, bytes };
    bool take(char c);
    bool endLine();
    void flush();

    Mode mode_ = Mode::start;
    int high_ = -1; // first digit of a pair
    size_t line_ = 1;
    bool failed_ = false;
    Bytes piece_; // of the current line, read since the last flush
};

} // namespace tovaro::hex
