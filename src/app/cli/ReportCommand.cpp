// tovaro report ID HEX: decodes one input report payload into its usage and button code.
#include "app/cli/Command.h"
#include "app/cli/UsageJson.h"
#include "core/Hex.h"
#include "input/HidUsageDecoder.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <ostream>

namespace tovaro::cli {

namespace {

// Only plain decimal is accepted: from_chars takes no "0x", no leading "+" and no blanks. For
// example, "12a" stops at "a" and is refused. A value too large for int64_t comes back as
// result_out_of_range.
int64_t parseReportID(const std::string& text)
{
    int64_t id = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, id);
    if (text.empty() || error != std::errc() || stop != end)
        throw UsageError("report id must be a decimal integer, got '" + text + "'");
    return id;
}

int run(const Arguments& arguments, Io& io)
{
    if (arguments.size() != 2) throw UsageError("usage: tovaro report ID HEX");
    int64_t reportID = parseReportID(arguments[0]);
    // Blanks between the hex pairs are allowed. An empty result means the payload was malformed.
    auto bytes = hex::parse(arguments[1]);
    if (!bytes) throw UsageError("payload must be pairs of hexadecimal digits, got '" + arguments[1] + "'");

    auto usage = HidUsageDecoder::decodeUsage(reportID, *bytes);
    nlohmann::ordered_json out = nullptr;
    // A report that decodes to no usage prints null instead of an object, so each run still prints
    // exactly one line.
    if (usage) out = {{"usage", usageJson(usage)}, {"code", buttonCodeJson(usage)}};
    io.out << jsonLine(out);
    return 0;
}

CommandRegistration registration(
    "report", "report ID HEX        decode one input report payload (hex, blanks allowed)", run);

} // namespace

} // namespace tovaro::cli
