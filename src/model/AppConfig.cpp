#include "model/AppConfig.h"

#include "model/JsonFields.h"
#include "model/RemoteButtonCatalog.h"

#include <nlohmann/json.hpp>

namespace tovaro {

AppConfig AppConfig::defaultConfig()
{
    AppConfig config;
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
    std::optional<std::int64_t> version, longPressMs;
    std::optional<bool> enabled, mouseModeEnabled, micBridgeEnabled, micAutoHandsFree, micHighNibbleFirst,
        autoSwitchDefaultInput;
    std::optional<float> micGain;
    std::optional<std::string> fallbackInputDeviceName;
    if (!readInt64(json, "version", version, error) || !readBool(json, "enabled", enabled, error)
        || !readBool(json, "mouseModeEnabled", mouseModeEnabled, error)
        || !readInt64(json, "longPressMs", longPressMs, error)
        || !readBool(json, "micBridgeEnabled", micBridgeEnabled, error)
        || !readBool(json, "micAutoHandsFree", micAutoHandsFree, error)
        || !readBool(json, "micHighNibbleFirst", micHighNibbleFirst, error)
        || !readFloat(json, "micGain", micGain, error)
        || !readBool(json, "autoSwitchDefaultInput", autoSwitchDefaultInput, error)
        || !readString(json, "fallbackInputDeviceName", fallbackInputDeviceName, error))
        return std::nullopt;

    const nlohmann::json* list = member(json, "bindings");
    if (!list) {
        fail(error, "bindings: missing");
        return std::nullopt;
    }
    if (!list->is_array()) {
        fail(error, std::string("bindings: expected an array, found ") + list->type_name());
        return std::nullopt;
    }
    AppConfig config;
    config.bindings.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        std::string nested;
        auto binding = ButtonBinding::fromJSON((*list)[i], &nested);
        if (!binding) {
            failNested(error, "bindings[" + std::to_string(i) + "]", nested);
            return std::nullopt;
        }
        config.bindings.push_back(std::move(*binding));
    }

    AppConfig defaults;
    config.version = version.value_or(defaults.version);
    config.enabled = enabled.value_or(defaults.enabled);
    config.mouseModeEnabled = mouseModeEnabled.value_or(defaults.mouseModeEnabled);
    config.longPressMs = longPressMs.value_or(defaults.longPressMs);
    config.micBridgeEnabled = micBridgeEnabled.value_or(defaults.micBridgeEnabled);
    config.micAutoHandsFree = micAutoHandsFree.value_or(defaults.micAutoHandsFree);
    config.micHighNibbleFirst = micHighNibbleFirst.value_or(defaults.micHighNibbleFirst);
    config.micGain = micGain.value_or(defaults.micGain);
    config.autoSwitchDefaultInput = autoSwitchDefaultInput.value_or(defaults.autoSwitchDefaultInput);
    config.fallbackInputDeviceName = fallbackInputDeviceName.value_or(defaults.fallbackInputDeviceName);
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
    return toJSON().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<AppConfig> AppConfig::decode(std::string_view text, std::string* error)
{
    nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) {
        json_fields::fail(error, "not valid JSON");
        return std::nullopt;
    }
    return fromJSON(json, error);
}

} // namespace tovaro
