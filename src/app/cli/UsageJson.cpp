/*
 * Builds the JSON values the decoding commands print. An absent usage is null, a present one is
 * hex. buttonCodeJson also maps 0 to null and passes other usages through the catalog's
 * normalization. jsonLine serializes on a single line.
 */
#include "app/cli/UsageJson.h"

#include "core/Hex.h"
#include "model/RemoteButtonCatalog.h"

namespace tovaro::cli {

nlohmann::ordered_json usageJson(std::optional<uint16_t> usage)
{
    if (!usage) return nullptr;
    return hex::formatValue(*usage, 4);
}

nlohmann::ordered_json buttonCodeJson(std::optional<uint16_t> usage)
{
    if (!usage || *usage == 0) return nullptr;
    return RemoteButtonCatalog::normalizeUsageCode(*usage);
}

std::string jsonLine(const nlohmann::ordered_json& value)
{
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

} // namespace tovaro::cli
