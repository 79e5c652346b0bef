/*
 * Converts a ButtonBinding to and from its JSON object. The typed readers of json_fields check
 * each key, and MappedAction decodes the nested press and long-press objects. Decoding stops at
 * the first failure and leaves one path-prefixed message in `error`.
 */
#include "model/ButtonBinding.h"

#include "model/JsonFields.h"

#include <nlohmann/json.hpp>

namespace tovaro {

nlohmann::json ButtonBinding::toJSON() const
{
    nlohmann::json out = nlohmann::json::object();
    out["code"] = code;
    out["label"] = label;
    out["symbol"] = symbol;
    out["press"] = press.toJSON();
    // An absent long press writes no key at all rather than null, so a round trip through fromJSON
    // gives back nullopt.
    if (longPress) out["longPress"] = longPress->toJSON();
    return out;
}

std::optional<ButtonBinding> ButtonBinding::fromJSON(const nlohmann::json& json, std::string* error)
{
    using namespace json_fields;
    if (!json.is_object()) {
        fail(error, std::string("expected a binding object, found ") + json.type_name());
        return std::nullopt;
    }
    std::optional<std::string> code, label, symbol;
    // Because of short-circuiting, a type error in "code" is reported before anything about
    // "label" or "symbol". A missing key passes here and is caught just below.
    if (!readString(json, "code", code, error) || !readString(json, "label", label, error)
        || !readString(json, "symbol", symbol, error))
        return std::nullopt;
    // Picks the first absent key in field order, so an object missing all three reports "code:
    // missing".
    const char* missing = !code ? "code" : !label ? "label" : !symbol ? "symbol" : nullptr;
    if (missing) {
        fail(error, std::string(missing) + ": missing");
        return std::nullopt;
    }

    const nlohmann::json* pressJSON = member(json, "press");
    if (!pressJSON) {
        fail(error, "press: missing");
        return std::nullopt;
    }
    // One buffer serves both nested decodes; it is only read right after the decode that filled it
    // has failed.
    std::string nested;
    auto press = MappedAction::fromJSON(*pressJSON, &nested);
    if (!press) {
        failNested(error, "press", nested);
        return std::nullopt;
    }

    std::optional<MappedAction> longPress;
    if (const nlohmann::json* longJSON = member(json, "longPress")) {
        longPress = MappedAction::fromJSON(*longJSON, &nested);
        if (!longPress) {
            failNested(error, "longPress", nested);
            return std::nullopt;
        }
    }
    return ButtonBinding{
        std::move(*code), std::move(*label), std::move(*symbol), std::move(*press), std::move(longPress)};
}

} // namespace tovaro
