#pragma once

#include <string_view>

namespace tovaro::sim {

// The built-in scenario of `tovaro simulate demo` (resources/scenarios/demo.jsonl, compiled in so
// the program needs no files beside it): every button of the remote through the channel it
// normally uses, a long press, an auto-repeat, a modifier hold, air-mouse mode, a redacted and a
// decoded log line, a lost release cut by the safety timer, and the shutdown.
std::string_view demoScenarioText();

} // namespace tovaro::sim
