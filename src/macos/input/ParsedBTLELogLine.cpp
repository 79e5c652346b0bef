/*
 * Prints a parsed log line in a short diagnostic form chosen by which alternative its variant
 * holds.
 */
#include "macos/input/ParsedBTLELogLine.h"

#include "core/Hex.h"

#include <ostream>

namespace tovaro {

std::ostream& operator<<(std::ostream& out, const ParsedBTLELogLine& line)
{
    if (auto* dispatch = line.asDispatch()) return out << "dispatch(" << dispatch->deviceUUID << ")";
    if (auto* report = line.asReport())
        return out << "report(" << report->reportID << ", [" << hex::format(report->bytes, " ") << "])";
    // Reached only when the variant holds neither Dispatch nor Report, so it holds Redacted.
    return out << "redacted(" << line.asRedacted()->reportID << ")";
}

} // namespace tovaro
