/*
 * Converts the application configuration to and from JSON. decode parses text without exceptions
 * and passes the tree to fromJSON. fromJSON reads each setting through readSettings, then requires
 * a bindings array and reads each binding, stopping at the first bad one. toJSON writes every
 * field; encode pretty-prints it with a trailing line feed, and encodeLine writes it on one line.
 */
#include "model/AppConfig.h"

#include "model/JsonFields.h"
#include "model/RemoteButtonCatalog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace tovaro {

namespace {

// The eleven top-level keys that toJSON writes; isKey looks names up here.
constexpr std::array<std::string_view, 11> keys{"version", "enabled", "mouseModeEnabled", "longPressMs",
    "micBridgeEnabled", "micAutoHandsFree", "micHighNibbleFirst", "micGain", "autoSwitchDefaultInput",
    "fallbackInputDeviceName", "bindings"};

template <typename T, typename Reader>
bool readSetting(const nlohmann::json& json, const char* key, T& setting, Reader read,
    const std::function<void(std::string)>& problem)
{
    // A successful read that yields no value leaves the setting untouched, so its default
    // survives.
    std::optional<T> value;
    std::string error;
    if (!read(json, key, value, &error)) {
        problem(std::move(error));
        return false;
    }
    if (value) setting = std::move(*value);
    return true;
}

} // namespace

bool AppConfig::isKey(std::string_view key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool AppConfig::readSettings(
    const nlohmann::json& json, AppConfig& config, const std::function<void(std::string)>& problem)
{
    using namespace json_fields;
    // Every setting is read, so that each wrong one is reported.
    bool ok = readSetting(json, "version", config.version, readInt64, problem);
    // The read comes before `&& ok` so it runs even after an earlier failure; `ok && read` would
    // short-circuit and skip the remaining settings.
    ok = readSetting(json, "enabled", config.enabled, readBool, problem) && ok;
    ok = readSetting(json, "mouseModeEnabled", config.mouseModeEnabled, readBool, problem) && ok;
    ok = readSetting(json, "longPressMs", config.longPressMs, readInt64, problem) && ok;
    ok = readSetting(json, "micBridgeEnabled", config.micBridgeEnabled, readBool, problem) && ok;
    ok = readSetting(json, "micAutoHandsFree", config.micAutoHandsFree, readBool, problem) && ok;
    ok = readSetting(json, "micHighNibbleFirst", config.micHighNibbleFirst, readBool, problem) && ok;
    ok = readSetting(json, "micGain", config.micGain, readFloat, problem) && ok;
    ok = readSetting(json, "autoSwitchDefaultInput", config.autoSwitchDefaultInput, readBool, problem) && ok;
    ok = readSetting(json, "fallbackInputDeviceName", config.fallbackInputDeviceName, readString, problem) && ok;
    return ok;
}

AppConfig AppConfig::defaultConfig()
{
    AppConfig config;
    // Only the bindings differ from a default-constructed AppConfig; every other setting keeps
    // what default construction gives it.
    config.bindings = RemoteButtonCatalog::defaultBindings();
    return config;
}

nlohmann::json AppConfig::toJSON() const
{
    nlohmann::json out = nlohmann::json::object();
    out["version"] = version;
    out["enabled"] = enabled;
    out["mouseModeEnabled"] = mouseModeEnabled;
    out["longPressMs"] = longPressMs;
    out["micBridgeEnabled"] = micBridgeEnabled;
    out["micAutoHandsFree"] = micAutoHandsFree;
    out["micHighNibbleFirst"] = micHighNibbleFirst;
    out["micGain"] = json_fields::floatValue(micGain);
    out["autoSwitchDefaultInput"] = autoSwitchDefaultInput;
    out["fallbackInputDeviceName"] = fallbackInputDeviceName;
    nlohmann::json list = nlohmann::json::array();
    for (const ButtonBinding& binding : bindings) list.push_back(binding.toJSON());
    out["bindings"] = std::move(list);
    return out;
}

std::optional<AppConfig> AppConfig::fromJSON(const nlohmann::json& json, std::string* error)
{
    using namespace json_fields;
    if (!json.is_object()) {
        fail(error, std::string("expected a configuration object, found ") + json.type_name());
        return std::nullopt;
    }
    AppConfig config;
    // The first wrong value is the one the error names.
    bool reported = false;
    // With both "enabled" and "micGain" wrong, the lambda runs twice but only the enabled message
    // reaches error; readSettings still returns false and fromJSON stops.
    if (!readSettings(json, config, [&](std::string message) {
            if (!reported) fail(error, std::move(message));
            reported = true;
        }))
        return std::nullopt;

    // Bindings are checked only after all settings, so a bad setting is reported even when
    // bindings is also missing.
    const nlohmann::json* list = member(json, "bindings");
    if (!list) {
        fail(error, "bindings: missing");
        return std::nullopt;
    }
    if (!list->is_array()) {
        fail(error, std::string("bindings: expected an array, found ") + list->type_name());
        return std::nullopt;
    }
    config.bindings.reserve(list->size());
    // An invalid binding rejects the whole configuration, and its message is prefixed with its
    // position, such as "bindings[2]".
    for (size_t i = 0; i < list->size(); ++i) {
        std::string nested;
        auto binding = ButtonBinding::fromJSON((*list)[i], &nested);
        if (!binding) {
            failNested(error, "bindings[" + std::to_string(i) + "]", nested);
            return std::nullopt;
        }
        config.bindings.push_back(std::move(*binding));
    }

    return config;
}

std::string AppConfig::encode() const
{
    // nlohmann's default object is a sorted map, so keys come out sorted at every level, and
    // it never escapes '/'.
    return toJSON().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string AppConfig::encodeLine() const
{
    // Indent -1 gives the compact one-line form; the replace handler turns invalid UTF-8 in
    // strings into U+FFFD instead of throwing.
    return toJSON().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<AppConfig> AppConfig::decode(std::string_view text, std::string* error)
{
    // With exceptions off, malformed text yields a discarded value instead of throwing.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) {
        json_fields::fail(error, "not valid JSON");
        return std::nullopt;
    }
    return fromJSON(json, error);
}

} // namespace tovaro
