/*
 * Reads a configuration text leniently. A parse failure or a root that is not an object yields no
 * config and a single problem. Otherwise the defaults are the starting point, every known
 * top-level setting is read over them through AppConfig::readSettings, and each binding is decoded
 * on its own through salvageBinding, which may retry it without its long press. Every deviation
 * adds one problem string, so an empty problem list means the text decoded as given.
 */
#include "model/ConfigSalvage.h"

#include "model/JsonFields.h"

namespace tovaro {

namespace {

using nlohmann::json;
using namespace json_fields;

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest says where.
std::string parseErrorText(const json::exception& error)
{
    // For "[json.exception.parse_error.101] parse error at ...", everything up to and including "]
    // " is cut; a message of any other shape is kept whole.
    std::string text = error.what();
    if (auto end = text.find("] "); text.starts_with("[json.exception") && end != std::string::npos)
        text.erase(0, end + 2);
    return "not valid JSON: " + text;
}

std::optional<ButtonBinding> salvageBinding(
    const json& item, const std::string& path, std::vector<std::string>& problems)
{
    std::string error;
    if (auto binding = ButtonBinding::fromJSON(item, &error)) return binding;
    // A long press that does not decode costs only the long press.
    if (error.starts_with("longPress") && item.is_object()) {
        json withoutLongPress = item;
        withoutLongPress.erase("longPress");
        // No error pointer is passed because only success matters for the retry; the message
        // reported is the one from the first decode.
        if (auto binding = ButtonBinding::fromJSON(withoutLongPress)) {
            problems.push_back(path + "." + error + " (the long press is dropped)");
            return binding;
        }
    }
    // Reached when the retry also fails or the error lies elsewhere, e.g. "bindings[2].press:
    // missing (the binding is dropped)".
    problems.push_back(path + "." + error + " (the binding is dropped)");
    return std::nullopt;
}

} // namespace

SalvagedConfig SalvagedConfig::from(std::string_view text)
{
    SalvagedConfig out;
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& error) {
        // A syntax error, or a number too large for any number type (out_of_range).
        out.problems.push_back(parseErrorText(error));
        return out;
    }
    if (!root.is_object()) {
        out.problems.push_back(std::string("expected a configuration object, found ") + root.type_name());
        return out;
    }

    AppConfig config = AppConfig::defaultConfig();
    std::vector<std::string>& problems = out.problems;
    // Unknown keys are only reported; they do not stop the settings or bindings from being read.
    for (const auto& item : root.items())
        if (!AppConfig::isKey(item.key())) problems.push_back(item.key() + ": unknown key (ignored)");
    // The return value is not needed: each failing setting was already reported through the
    // callback and kept its default.
    AppConfig::readSettings(
        root, config, [&](std::string message) { problems.push_back(message + " (the default is used)"); });

    const json* list = member(root, "bindings");
    // Set first and cleared only when at least one binding of the text survives, so every other
    // branch keeps the bindings of defaultConfig.
    out.defaultBindings = true;
    if (!list) {
        problems.push_back("bindings: missing (the default bindings are used)");
    } else if (!list->is_array()) {
        problems.push_back(std::string("bindings: expected an array, found ") + list->type_name()
            + " (the default bindings are used)");
    } else {
        std::vector<ButtonBinding> bindings;
        // Each index is salvaged independently, so a bad entry at [1] does not affect [0] or [2];
        // dropped entries shrink the list and the survivors keep their order.
        for (size_t i = 0; i < list->size(); ++i)
            if (auto binding = salvageBinding((*list)[i], "bindings[" + std::to_string(i) + "]", problems))
                bindings.push_back(std::move(*binding));
        if (bindings.empty()) {
            problems.push_back("bindings: no binding can be used (the default bindings are used)");
        } else {
            config.bindings = std::move(bindings);
            out.defaultBindings = false;
        }
    }
    out.config = std::move(config);
    return out;
}

} // namespace tovaro
