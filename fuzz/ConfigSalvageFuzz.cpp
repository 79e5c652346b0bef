// Arbitrary bytes as a configuration file read leniently: reading must never crash; a text with
// nothing usable must say why; what is read must survive being written and read again, strictly
// and leniently, unchanged; and a file the strict reader takes whole is read the same way.
#include "model/AppConfig.h"
#include "model/ConfigSalvage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using tovaro::AppConfig;
using tovaro::SalvagedConfig;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const SalvagedConfig salvaged = SalvagedConfig::from(text);
    if (!salvaged.config) {
        if (salvaged.problems.empty()) std::abort(); // nothing usable always says why
        return 0;
    }
    if (salvaged.config->bindings.empty()) std::abort(); // the defaults stand in for none
    if (salvaged.defaultBindings && salvaged.problems.empty()) std::abort();

    const std::string encoded = salvaged.config->encode();
    auto strict = AppConfig::decode(encoded);
    if (!strict || *strict != *salvaged.config) std::abort();
    const SalvagedConfig again = SalvagedConfig::from(encoded);
    if (!again.problems.empty() || !again.config || *again.config != *salvaged.config) std::abort();

    if (auto whole = AppConfig::decode(text); whole && !whole->bindings.empty())
        if (*whole != *salvaged.config) std::abort();
    return 0;
}
