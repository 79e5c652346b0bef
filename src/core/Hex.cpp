/*
 * Hexadecimal conversion. format and formatValue write upper-case digits, while parse and
 * LineReader read both cases through a 256-entry table built at compile time. LineReader is a
 * per-character state machine that hands bytes out in pieces and checks each line at '\n' or
 * finish().
 */
#include "core/Hex.h"

#include <array>

namespace tovaro::hex {

namespace {
constexpr char digitsUpper[] = "0123456789ABCDEF";
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// digitValue by table: the line reader looks at every character of inputs of many megabytes.
constexpr std::array<int8_t, 256> digitValues = [] {
    std::array<int8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = c >= '0' && c <= '9' ? int8_t(c - '0')
            : c >= 'a' && c <= 'f'      ? int8_t(c - 'a' + 10)
            : c >= 'A' && c <= 'F'      ? int8_t(c - 'A' + 10)
                                        : int8_t(-1);
    }
    return table;
}();
} // namespace

int digitValue(char c)
{
    // The cast to unsigned char turns a negative char into an index from 0 to 255.
    return digitValues[static_cast<unsigned char>(c)];
}

std::string format(std::span<const uint8_t> bytes, std::string_view separator)
{
    std::string out;
    if (bytes.empty()) return out;
    out.reserve(bytes.size() * (2 + separator.size()));
    // For {0xAB, 0x01} with " " the result is "AB 01".
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out.append(separator);
        out.push_back(digitsUpper[bytes[i] >> 4]);
        out.push_back(digitsUpper[bytes[i] & 0x0F]);
    }
    return out;
}

std::optional<Bytes> parse(std::string_view text)
{
    Bytes out;
    out.reserve(text.size() / 2);
    size_t i = 0;
    while (i < text.size()) {
        if (isSpace(text[i])) {
            ++i;
            continue;
        }
        // A digit is always read with the next character, so "A B" or a lone last digit gives
        // nullopt. Text of white space only gives an empty vector.
        if (i + 1 >= text.size()) return std::nullopt;
        int high = digitValue(text[i]);
        int low = digitValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(high << 4 | low));
        i += 2;
    }
    return out;
}

std::string formatValue(uint64_t value, int digits)
{
    std::string body;
    // The do-while makes value 0 give "0". formatValue(0x1F, 4) is "0x001F", and longer values are
    // never cut.
    do {
        body.insert(body.begin(), digitsUpper[value & 0x0F]);
        value >>= 4;
    } while (value != 0);
    while (static_cast<int>(body.size()) < digits) body.insert(body.begin(), '0');
    return "0x" + body;
}

bool LineReader::feed(std::string_view text)
{
    if (failed_) return false;
    for (char c : text) {
        if (c == '\n') {
            if (!endLine()) return false;
            continue;
        }
        // The first character that is not blank decides the line's mode, and in bytes mode that
        // same character is also read as a digit.
        if (mode_ == Mode::start) {
            if (c == ' ' || c == '\t' || c == '\r') continue;
            mode_ = c == '#' ? Mode::skip : Mode::bytes;
        }
        if (mode_ == Mode::bytes && !take(c)) {
            failed_ = true;
            return false;
        }
    }
    // Flushing at the end of each block limits piece_ to one block's bytes.
    flush();
    return true;
}

bool LineReader::finish()
{
    if (failed_) return false;
    return mode_ != Mode::bytes || endLine();
}

// The same rules as parse: white space only between pairs.
bool LineReader::take(char c)
{
    if (high_ < 0 && isSpace(c)) return true;
    const int digit = digitValue(c);
    if (digit < 0) return false;
    if (high_ < 0) {
        high_ = digit;
    } else {
        piece_.push_back(static_cast<uint8_t>(high_ << 4 | digit));
        high_ = -1;
    }
    return true;
}

bool LineReader::endLine()
{
    if (mode_ == Mode::bytes) {
        // line_ is not advanced after an odd digit count, so errorLine names the bad line. Blank
        // and '#' lines still count but raise no onLineEnd.
        if (high_ >= 0) {
            failed_ = true;
            return false;
        }
        flush();
        if (onLineEnd) onLineEnd();
    }
    mode_ = Mode::start;
    ++line_;
    return true;
}

void LineReader::flush()
{
    if (piece_.empty()) return;
    if (onBytes) onBytes(piece_);
    piece_.clear();
}

} // namespace tovaro::hex
