// Arbitrary bytes as a `tovaro simulate` scenario: reading it must never crash; a refusal names
// a line that exists, and whatever is accepted keeps its promises (times never go back, every
// ui call and config change can be applied).
#include "app/sim/Scenario.h"
#include "app/sim/UiCallbacks.h"
#include "model/AppConfig.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace tovaro;
using namespace tovaro::sim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    Scenario scenario;
    try {
        scenario = Scenario::parse(text);
    } catch (const ScenarioError& error) {
        if (error.line() < 1 || error.line() > lines) std::abort();
        std::string prefix = "line " + std::to_string(error.line()) + ": ";
        if (std::string(error.what()).rfind(prefix, 0) != 0) std::abort();
        return 0;
    }
    double previous = 0;
    for (const ScenarioEvent& event : scenario.events) {
        if (event.t < previous || event.line < 1 || event.line > lines) std::abort();
        previous = event.t;
        if (auto* ui = std::get_if<UiCall>(&event.action)) {
            if (!uiCallbacks::validate(*ui).empty()) std::abort();
        } else if (auto* change = std::get_if<ConfigChange>(&event.action)) {
            if (!applyConfigChange(AppConfig::defaultConfig(), change->patch)) std::abort();
        }
    }
    if (!scenario.events.empty() && scenario.endTime != scenario.events.back().t) std::abort();
    return 0;
}
