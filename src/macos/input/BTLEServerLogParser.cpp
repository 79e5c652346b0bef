#include "macos/input/BTLEServerLogParser.h"

#include "core/Hex.h"
#include "core/Text.h"

#include <limits>

namespace tovaro {

namespace {

// bluetoothd names the device of the packet it is about to hand on; BTLEServer then writes the
// report. Both dispatch markers share this beginning, so one search rules them both out.
constexpr std::string_view dispatchPrefix = "Dispatching GATT ";
constexpr std::string_view indicationMarker = "Dispatching GATT indication for device \"";
constexpr std::string_view notificationMarker = "Dispatching GATT notification for device \"";
constexpr std::string_view reportMarker = "Updated input report for ID #";
constexpr std::string_view redactedValue = "<private>";
constexpr std::string_view bytesWord = "bytes";

bool isASCIIDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isUUIDCharacter(char c)
{
    return hex::digitValue(c) >= 0 || c == '-';
}

// Index of the first character at or after `index` that is not white space (line breaks
// included, any script). Bytes that are not valid UTF-8 are not white space.
size_t skipWhitespace(std::string_view s, size_t index)
{
    while (index < s.size()) {
        auto byte = static_cast<unsigned char>(s[index]);
        if (byte < 0x80) {
            if (byte == ' ' || (byte >= 0x09 && byte <= 0x0D)) {
                ++index;
                continue;
            }
            return index;
        }
        text::CodePoint c = text::codePointAt(s, index);
        if (!c.valid || !text::isWhitespaceOrNewline(c.value)) return index;
        index += c.length;
    }
    return index;
}

std::optional<ParsedBTLELogLine> parseDispatch(std::string_view line, size_t tokenStart)
{
    size_t quote = line.find('"', tokenStart);
    if (quote == std::string_view::npos || quote == tokenStart) return std::nullopt;
    std::string uuid(line.substr(tokenStart, quote - tokenStart));
    for (char& c : uuid) {
        if (!isUUIDCharacter(c)) return std::nullopt;
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return ParsedBTLELogLine::dispatch(std::move(uuid));
}

// Decodes hexadecimal digits after dropping every U+0020; any other character (including other
// white space) fails, as do an empty or odd count of digits.
std::optional<std::vector<uint8_t>> decodeHexWithoutBlanks(std::string_view text)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    int high = -1;
    for (char c : text) {
        if (c == ' ') continue;
        int digit = hex::digitValue(c);
        if (digit < 0) return std::nullopt;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0 || bytes.empty()) return std::nullopt;
    return bytes;
}

std::optional<ParsedBTLELogLine> parseReport(std::string_view line, size_t index)
{
    // The report id: a run of ASCII digits that fits a signed 64-bit integer. A digit that a
    // combining mark turns into another character would end the run one digit earlier, but the
    // line then fails the colon test either way, so a byte scan decides the same.
    constexpr int64_t limit = std::numeric_limits<int64_t>::max();
    size_t digitsStart = index;
    int64_t reportID = 0;
    while (index < line.size() && isASCIIDigit(line[index])) {
        int digit = line[index] - '0';
        if (reportID > (limit - digit) / 10) return std::nullopt;
        reportID = reportID * 10 + digit;
        ++index;
    }
    if (index == digitsStart) return std::nullopt;
    if (index >= line.size() || line[index] != ':') return std::nullopt;

    std::string_view value = line.substr(skipWhitespace(line, index + 1));
    if (value.starts_with(redactedValue)) return ParsedBTLELogLine::redacted(reportID);
    if (value.empty()) return std::nullopt;

    std::string_view hexText;
    if (value.front() == '<') {
        size_t close = value.find('>', 1);
        if (close == std::string_view::npos) return std::nullopt;
        hexText = value.substr(1, close - 1);
    } else if (value.front() == '{') {
        auto field = BTLEServerLogParser::detail::bytesField(value);
        if (!field) return std::nullopt;
        hexText = *field;
    } else {
        return std::nullopt;
    }

    auto bytes = decodeHexWithoutBlanks(hexText);
    if (!bytes) return std::nullopt;
    return ParsedBTLELogLine::report(reportID, std::move(*bytes));
}

} // namespace

std::optional<ParsedBTLELogLine> BTLEServerLogParser::parse(std::string_view line)
{
    // The markers are tried in a fixed order, not by position: a line that names a device is a
    // dispatch line even when it also quotes a report.
    size_t dispatchAt = line.find(dispatchPrefix);
    if (dispatchAt != std::string_view::npos) {
        size_t found = line.find(indicationMarker, dispatchAt);
        if (found != std::string_view::npos) return parseDispatch(line, found + indicationMarker.size());
        found = line.find(notificationMarker, dispatchAt);
        if (found != std::string_view::npos) return parseDispatch(line, found + notificationMarker.size());
    }
    size_t found = line.find(reportMarker);
    if (found != std::string_view::npos) return parseReport(line, found + reportMarker.size());
    return std::nullopt;
}

std::optional<std::string_view> BTLEServerLogParser::detail::bytesField(std::string_view value)
{
    if (value.empty() || value.front() != '{') return std::nullopt;
    size_t depth = 0;
    size_t close = std::string_view::npos;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '{') {
            ++depth;
        } else if (value[i] == '}' && --depth == 0) {
            close = i;
            break;
        }
    }
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view content = value.substr(1, close - 1);

    // "bytes" counts as the field's name only as a whole word followed by "=": "mybytes = …"
    // or "bytes: …" are passed over.
    size_t from = 0;
    size_t equals = std::string_view::npos;
    while (true) {
        size_t at = content.find(bytesWord, from);
        if (at == std::string_view::npos) return std::nullopt;
        from = at + bytesWord.size();
        if (at > 0) {
            text::CodePoint before = text::codePointBefore(content, at);
            if (before.valid
                && (before.value == '_' || text::isLetter(before.value) || text::isDecimalDigit(before.value))) {
                continue;
            }
        }
        size_t next = skipWhitespace(content, from);
        if (next < content.size() && content[next] == '=') {
            equals = next;
            break;
        }
    }

    size_t digits = skipWhitespace(content, equals + 1);
    std::string_view rest = content.substr(digits);
    if (!rest.starts_with("0x") && !rest.starts_with("0X")) return std::nullopt;
    rest.remove_prefix(2);
    return rest.substr(0, rest.find_first_of(",}"));
}

std::optional<std::vector<uint8_t>> BTLEServerLogParser::decodeHex(std::string_view text)
{
    if (text.empty() || text.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = hex::digitValue(text[i]);
        int low = hex::digitValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

std::string BTLEServerLogParser::formatHex(std::span<const uint8_t> bytes)
{
    return hex::format(bytes, " ");
}

} // namespace tovaro
