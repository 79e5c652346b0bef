// Arbitrary bytes as a configuration file: decoding must never crash, must explain every
// refusal, and whatever decodes must survive being written and read again unchanged.
#include "model/AppConfig.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using tovaro::AppConfig;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return 0;
    std::string error;
    auto config = AppConfig::fromJSON(json, &error);
    if (!config) {
        if (error.empty()) std::abort(); // a refusal always says why
        return 0;
    }

    for (const auto& binding : config->bindings) {
        (void)binding.press.summary();
        if (binding.longPress) (void)binding.longPress->summary();
    }

    auto fromFile = AppConfig::decode(config->encode());
    if (!fromFile || *fromFile != *config) std::abort();
    auto fromLine = AppConfig::decode(config->encodeLine());
    if (!fromLine || *fromLine != *config) std::abort();
    return 0;
}
