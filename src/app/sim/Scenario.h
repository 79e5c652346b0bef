#pragma once

#include "app/sim/ScenarioEvent.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {
struct AppConfig;
}

namespace tovaro::sim {

// A scenario line that cannot be used; the message names the line ("line 3: ...").
class ScenarioError : public std::runtime_error {
public:
    ScenarioError(int line, const std::string& message);
    int line() const { return line_; }

private:
    int line_;
};

// A whole scenario: its events in the order written (times never decrease) and when it ends.
struct Scenario {
    std::vector<ScenarioEvent> events;
    // The time of the end event; without one the run ends at the last event's time.
    double endTime = 0;
    bool hasEndEvent = false;

    // Parses JSON Lines: each non-blank line one object with a non-negative number "t" and
    // exactly one event key (remote, link, hid, logLine, atvvCtl, atvvAudio, ble, recording, ui,
    // config, end). Throws ScenarioError for the first line that is malformed, that goes back
    // in time or that follows the end event.
    static Scenario parse(std::string_view text);
    // One line on its own (no ordering rules); `line` is used in messages.
    static ScenarioEvent parseLine(std::string_view text, int line);
};

// What a config event makes of the current configuration: each top-level key of the patch
// replaces the current value, except "bindings", whose entries replace the current binding with
// the same code (or are appended when no binding has it), so one button can be rebound without
// restating the others. nullopt (with `error`) when the result does not decode.
std::optional<AppConfig> applyConfigChange(
    const AppConfig& current, const nlohmann::json& patch, std::string* error = nullptr);

} // namespace tovaro::sim
