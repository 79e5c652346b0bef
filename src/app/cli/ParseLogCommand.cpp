// tovaro parse-log: reads unified-log lines on standard input and prints what the log channel
// makes of each, one JSON value per line.
#include "app/cli/Command.h"
#include "app/cli/UsageJson.h"
#include "macos/input/BTLEServerLogParser.h"
#include "input/HidUsageDecoder.h"

#include <nlohmann/json.hpp>

#include <istream>
#include <ostream>
#include <string>

namespace tovaro::cli {

namespace {

nlohmann::ordered_json describe(const std::optional<ParsedBTLELogLine>& parsed)
{
    if (!parsed) return nullptr;
    if (auto* dispatch = parsed->asDispatch()) return {{"dispatch", dispatch->deviceUUID}};
    if (auto* redacted = parsed->asRedacted()) return {{"redacted", redacted->reportID}};
    const auto& report = *parsed->asReport();
    auto usage = HidUsageDecoder::decodeUsage(report.reportID, report.bytes);
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["report"] = report.reportID;
    out["bytes"] = BTLEServerLogParser::formatHex(report.bytes);
    out["usage"] = usageJson(usage);
    out["code"] = buttonCodeJson(usage);
    return out;
}

int run(const Arguments& arguments, Io& io)
{
    if (!arguments.empty()) throw UsageError("takes no arguments (reads log lines on standard input)");
    std::string line;
    while (std::getline(io.in, line)) {
        // The log tool ends lines with "\n"; a "\r" before it belongs to the terminator too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        io.out << jsonLine(describe(BTLEServerLogParser::parse(line)));
    }
    return 0;
}

CommandRegistration registration(
    "parse-log", "parse-log            read unified-log lines on stdin, print each as JSON", run);

} // namespace

} // namespace tovaro::cli
