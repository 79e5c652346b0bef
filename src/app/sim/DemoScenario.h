#pragma once

#include <string_view>

namespace tovaro::sim {

// The built-in scenario of `tovaro simulate demo` (resources/scenarios/demo.jsonl, compiled in so
// the program needs no files beside it): every button of the remote through the channel it
// normally uses, a long press, an auto-repeat, a modifier hold, air-mouse mode, a redacted and a
// decoded log line, a lost release cut by the safety timer, voice sessions (a short tap that opens
// a hands-free session, which stops when nobody records and, later, when the recorder stops;
// push-to-talk with speech; an fn shortcut that opens and closes the microphone; Escape during
// push-to-talk), and the shutdown, which lets go of a modifier still held.
std::string_view demoScenarioText();

} // namespace tovaro::sim
