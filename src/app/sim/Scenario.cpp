/*
 * Turns scenario text, one JSON object per line, into timed events. parse() splits the text into
 * lines and skips blank ones. parseLine() checks "t" and requires exactly one event key. action()
 * dispatches that key to a validator that rejects unknown properties, wrong types and out-of-range
 * values. Each error is thrown as a ScenarioError that carries its line number.
 * applyConfigChange() merges a partial configuration into a current one, matching bindings by
 * code; config() runs it against the defaults so that a bad patch fails at parse time.
 */
#include "app/sim/Scenario.h"

#include "app/sim/UiCallbacks.h"
#include "core/Hex.h"
#include "model/AppConfig.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tovaro::sim {

namespace {

using nlohmann::json;

// Being noreturn lets action() and parseLine() end in fail() without a return statement.
[[noreturn]] void fail(int line, const std::string& message)
{
    throw ScenarioError(line, message);
}

std::vector<std::uint8_t> hexBytes(const json& value, int line, const std::string& what)
{
    if (!value.is_string()) fail(line, what + " must be a string of hexadecimal bytes");
    // A string that does not parse as hex bytes fails, and the message quotes it.
    auto bytes = hex::parse(value.get<std::string>());
    if (!bytes) fail(line, what + " is not hexadecimal bytes: \"" + value.get<std::string>() + "\"");
    return *bytes;
}

// `owner` names the event in messages.
std::optional<std::string> optionalText(const json& object, const char* key, int line, const char* owner = "remote")
{
    auto it = object.find(key);
    // A missing key and a null value both mean absent; any other type than the expected one fails.
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) fail(line, std::string(owner) + "." + key + " must be a string");
    return it->get<std::string>();
}

std::optional<std::int64_t> optionalInteger(const json& object, const char* key, int line, const char* owner = "remote")
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    // Only JSON integers pass: 3 is accepted, while 3.0 or "3" fails.
    if (!it->is_number_integer()) fail(line, std::string(owner) + "." + key + " must be an integer");
    return it->get<std::int64_t>();
}

ScenarioAction remote(const json& value, int line)
{
    // A null remote detaches the current one.
    if (value.is_null()) return RemoteDetach{};
    if (!value.is_object()) fail(line, "remote must be an object of HID properties or null");
    // A misspelled property fails here instead of being ignored.
    static const std::array<std::string_view, 9> known{
        "name", "manufacturer", "versionNumber", "firmware", "serial", "address", "physicalUUID", "battery", "atvv"};
    for (const auto& item : value.items()) {
        if (std::find(known.begin(), known.end(), item.key()) == known.end())
            fail(line, "remote has an unknown property '" + item.key() + "'");
    }
    RemoteAttach attach;
    attach.name = optionalText(value, "name", line);
    attach.manufacturer = optionalText(value, "manufacturer", line);
    attach.versionNumber = optionalInteger(value, "versionNumber", line);
    attach.firmware = optionalText(value, "firmware", line);
    attach.serial = optionalText(value, "serial", line);
    attach.address = optionalText(value, "address", line);
    attach.physicalUUID = optionalText(value, "physicalUUID", line);
    attach.battery = optionalInteger(value, "battery", line);
    // The range is inclusive: 0 and 100 pass, 101 fails.
    if (attach.battery && (*attach.battery < 0 || *attach.battery > 100))
        fail(line, "remote.battery must lie in 0...100");
    // "v0.4" sets atvvV04, while "v1.0" and an absent key leave it at its default; any other text
    // fails.
    if (auto version = optionalText(value, "atvv", line)) {
        if (*version == "v0.4")
            attach.atvvV04 = true;
        else if (*version != "v1.0")
            fail(line, "remote.atvv must be \"v1.0\" or \"v0.4\"");
    }
    return attach;
}

ScenarioAction link(const json& value, int line)
{
    // Null yields a default-constructed BluetoothLink, while an object yields one with connected
    // set to true.
    if (value.is_null()) return BluetoothLink{};
    if (!value.is_object()) fail(line, "link must be an object of the link's properties or null");
    static const std::array<std::string_view, 4> known{"name", "address", "versionNumber", "battery"};
    for (const auto& item : value.items()) {
        if (std::find(known.begin(), known.end(), item.key()) == known.end())
            fail(line, "link has an unknown property '" + item.key() + "'");
    }
    BluetoothLink link;
    link.connected = true;
    link.name = optionalText(value, "name", line, "link");
    link.address = optionalText(value, "address", line, "link");
    link.versionNumber = optionalInteger(value, "versionNumber", line, "link");
    link.battery = optionalInteger(value, "battery", line, "link");
    if (link.battery && (*link.battery < 0 || *link.battery > 100)) fail(line, "link.battery must lie in 0...100");
    return link;
}

ScenarioAction hid(const json& value, int line)
{
    if (!value.is_object()) fail(line, "hid must be an object {\"reportId\":N,\"bytes\":\"..\"}");
    for (const auto& item : value.items()) {
        if (item.key() != "reportId" && item.key() != "bytes")
            fail(line, "hid has an unknown key '" + item.key() + "'");
    }
    auto id = value.find("reportId");
    if (id == value.end() || !id->is_number_integer()) fail(line, "hid.reportId must be an integer");
    std::int64_t reportId = id->get<std::int64_t>();
    // The range is inclusive, as for one byte: 255 passes, 256 fails.
    if (reportId < 0 || reportId > 255) fail(line, "hid.reportId must lie in 0...255");
    auto bytes = value.find("bytes");
    if (bytes == value.end()) fail(line, "hid.bytes is missing");
    return HidReport{reportId, hexBytes(*bytes, line, "hid.bytes")};
}

ScenarioAction ui(const json& value, int line)
{
    if (!value.is_string()) fail(line, "ui must be the name of a view-model callback");
    std::string text = value.get<std::string>();
    UiCall call;
    // The split is at the first colon, so "a:b:c" gives name "a" and argument "b:c"; without a
    // colon the argument is left unset.
    auto colon = text.find(':');
    call.name = text.substr(0, colon);
    if (colon != std::string::npos) call.argument = text.substr(colon + 1);
    // validate() returns an empty string when the call is acceptable, otherwise the message to
    // report.
    if (std::string problem = uiCallbacks::validate(call); !problem.empty()) fail(line, problem);
    return call;
}

ScenarioAction config(const json& value, int line)
{
    if (!value.is_object()) fail(line, "config must be an AppConfig object (full or partial)");
    if (auto bindings = value.find("bindings"); bindings != value.end()) {
        if (!bindings->is_array()) fail(line, "config.bindings must be an array");
        // applyConfigChange() matches bindings by their code, so each one must carry a string
        // code.
        for (const json& binding : *bindings) {
            if (!binding.is_object() || !binding.contains("code") || !binding["code"].is_string())
                fail(line, "every binding of config.bindings needs a string \"code\"");
        }
    }
    // The keys must make a valid configuration on top of any valid one: try them on the defaults.
    std::string error;
    // The defaults only serve to test the patch; the raw patch is what is stored, to be applied
    // later to the configuration current at that time.
    if (!applyConfigChange(AppConfig::defaultConfig(), value, &error)) fail(line, "config does not decode: " + error);
    return ConfigChange{value};
}

ScenarioAction action(const std::string& key, const json& value, int line)
{
    if (key == "remote") return remote(value, line);
    if (key == "link") return link(value, line);
    if (key == "hid") return hid(value, line);
    if (key == "logLine") {
        if (!value.is_string()) fail(line, "logLine must be a string");
        return LogLine{value.get<std::string>()};
    }
    if (key == "atvvCtl")
        return AtvvNotification{AtvvNotification::Characteristic::control, hexBytes(value, line, key)};
    if (key == "atvvAudio")
        return AtvvNotification{AtvvNotification::Characteristic::audio, hexBytes(value, line, key)};
    if (key == "ble") {
        if (!value.is_string()) fail(line, "ble must be a string");
        std::string state = value.get<std::string>();
        if (state != "poweredOn" && state != "poweredOff" && state != "unauthorized")
            fail(line, "ble must be \"poweredOn\", \"poweredOff\" or \"unauthorized\"");
        return BluetoothState{state};
    }
    if (key == "recording") {
        if (!value.is_boolean()) fail(line, "recording must be true or false");
        return Recording{value.get<bool>()};
    }
    if (key == "ui") return ui(value, line);
    if (key == "config") return config(value, line);
    if (key == "end") {
        // Only the literal true is accepted; false fails.
        if (value != json(true)) fail(line, "end must be true");
        return End{};
    }
    fail(line, "unknown event '" + key + "'");
}

bool blank(std::string_view text)
{
    // Only space, tab and carriage return count as blank; an empty line is blank as well.
    return text.find_first_not_of(" \t\r") == std::string_view::npos;
}

} // namespace

std::optional<AppConfig> applyConfigChange(const AppConfig& current, const json& patch, std::string* error)
{
    json merged = current.toJSON();
    for (const auto& item : patch.items()) {
        // Every key except an array of bindings replaces the merged value as a whole.
        if (item.key() != "bindings" || !item.value().is_array()) {
            merged[item.key()] = item.value();
            continue;
        }
        json& bindings = merged["bindings"];
        for (const json& binding : item.value()) {
            // A patch binding with the same code replaces the existing entry, otherwise it is
            // appended: existing codes [A, B] patched with [B', C] become [A, B', C]. A binding
            // that is not an object never matches, so it is appended.
            auto same = std::find_if(bindings.begin(), bindings.end(), [&](const json& existing) {
                return binding.is_object() && existing.value("code", json()) == binding.value("code", json());
            });
            if (same != bindings.end())
                *same = binding;
            else
                bindings.push_back(binding);
        }
    }
    return AppConfig::fromJSON(merged, error);
}

ScenarioError::ScenarioError(int line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message)
    , line_(line)
{
}

ScenarioEvent Scenario::parseLine(std::string_view text, int line)
{
    // Parsing with exceptions off yields a discarded value on a syntax error, and that is reported
    // as a scenario error.
    json object = json::parse(text, nullptr, false);
    if (object.is_discarded()) fail(line, "not a JSON object");
    if (!object.is_object()) fail(line, "not a JSON object");
    auto t = object.find("t");
    if (t == object.end()) fail(line, "\"t\" is missing");
    if (!t->is_number()) fail(line, "\"t\" must be a number of seconds");
    double time = t->get<double>();
    if (!std::isfinite(time) || time < 0) fail(line, "\"t\" must be a non-negative number of seconds");
    // Since "t" is present, a size of 2 means exactly one event key besides it.
    if (object.size() != 2) fail(line, "needs exactly one event key besides \"t\"");
    for (const auto& item : object.items()) {
        if (item.key() == "t") continue;
        return ScenarioEvent{time, line, action(item.key(), item.value(), line)};
    }
    fail(line, "needs exactly one event key besides \"t\"");
}

Scenario Scenario::parse(std::string_view text)
{
    Scenario scenario;
    int line = 0;
    size_t start = 0;
    while (start < text.size()) {
        // The last line may lack a newline and then runs to the end of the text.
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view content = text.substr(start, end - start);
        // After the final newline, start passes the end and the loop stops without producing an
        // extra empty line.
        start = end + 1;
        ++line;
        // CRLF line endings are accepted by dropping the carriage return.
        if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
        if (blank(content)) continue;
        // Line numbers count every physical line, blank ones included, so errors point at the real
        // line of the file.
        ScenarioEvent event = parseLine(content, line);
        // The line is parsed first, so a malformed line after the end event reports its own error.
        if (scenario.hasEndEvent) fail(line, "follows the end event");
        // Equal times are allowed, and only a step back fails: t 2 after t 3 is rejected.
        if (!scenario.events.empty() && event.t < scenario.events.back().t)
            fail(line,
                "goes back in time (t " + json(event.t).dump() + " after t " + json(scenario.events.back().t).dump()
                    + ")");
        if (std::holds_alternative<End>(event.action)) scenario.hasEndEvent = true;
        // endTime follows the last event's time, whether or not that event is the end event.
        scenario.endTime = event.t;
        scenario.events.push_back(std::move(event));
    }
    return scenario;
}

} // namespace tovaro::sim
