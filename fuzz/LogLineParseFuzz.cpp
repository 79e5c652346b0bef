// Arbitrary bytes as one unified-log line: the parser must neither crash nor read out of bounds,
// and whatever it returns must be self-consistent.
#include "macos/input/BTLEServerLogParser.h"
#include "input/HidUsageDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

using tovaro::BTLEServerLogParser;

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

bool isUUIDCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view line(reinterpret_cast<const char*>(data), size);

    // The decoders on their own, fed straight from the input.
    if (size > 0) {
        std::span<const uint8_t> rest(data + 1, size - 1);
        auto usage = tovaro::HidUsageDecoder::decodeUsage(data[0] % 4, rest);
        if (data[0] % 4 == 2) check(usage.has_value() == (rest.size() >= 2));
    }
    if (auto bytes = BTLEServerLogParser::decodeHex(line)) check(bytes->size() * 2 == size);
    if (size_t brace = line.find('{'); brace != std::string_view::npos) {
        auto field = BTLEServerLogParser::detail::bytesField(line.substr(brace));
        check(!field || (field->data() >= line.data() && field->data() + field->size() <= line.data() + size));
    }

    auto parsed = BTLEServerLogParser::parse(line);
    if (!parsed) return 0;
    if (auto* report = parsed->asReport()) {
        check(!report->bytes.empty());
        check(report->reportID >= 0);
        tovaro::HidUsageDecoder::decodeUsage(report->reportID, report->bytes);
        std::string text = BTLEServerLogParser::formatHex(report->bytes);
        check(text.size() == report->bytes.size() * 3 - 1);
        // The formatted text reads back to the same bytes once the blanks are gone.
        std::string digits;
        for (char c : text)
            if (c != ' ') digits.push_back(c);
        check(BTLEServerLogParser::decodeHex(digits) == report->bytes);
    } else if (auto* dispatch = parsed->asDispatch()) {
        check(!dispatch->deviceUUID.empty());
        for (char c : dispatch->deviceUUID) check(isUUIDCharacter(c));
    } else {
        check(parsed->asRedacted()->reportID >= 0);
    }
    return 0;
}
