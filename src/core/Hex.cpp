#include "core/Hex.h"

namespace tovaro::hex {

namespace {
constexpr char digitsUpper[] = "0123456789ABCDEF";
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
} // namespace

int digitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string format(std::span<const uint8_t> bytes, std::string_view separator)
{
    std::string out;
    if (bytes.empty()) return out;
    out.reserve(bytes.size() * (2 + separator.size()));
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
    do {
        body.insert(body.begin(), digitsUpper[value & 0x0F]);
        value >>= 4;
    } while (value != 0);
    while (static_cast<int>(body.size()) < digits) body.insert(body.begin(), '0');
    return "0x" + body;
}

} // namespace tovaro::hex
