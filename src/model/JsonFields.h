#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Typed reading of the keys of a stored JSON object, shared by the model's decoders. A key that
// is missing or holds null counts as absent; a value of another JSON type is an error. Errors
// name the key ("keyCode: ..."); callers prefix the path of the enclosing object.
namespace tovaro::json_fields {

using nlohmann::json;

// The member `key` of `object`, or nullptr when it is missing or null.
const json* member(const json& object, const char* key);

// Each reader returns false and sets `error` when the value has the wrong type or range; it
// leaves `out` untouched when the key is absent.
bool readString(const json& object, const char* key, std::optional<std::string>& out, std::string* error);
bool readBool(const json& object, const char* key, std::optional<bool>& out, std::string* error);
bool readStringList(
    const json& object, const char* key, std::optional<std::vector<std::string>>& out, std::string* error);
// Integers accept integral numbers in range, also when written with a fraction or exponent
// ("36.0"); booleans are never numbers.
bool readUInt16(const json& object, const char* key, std::optional<std::uint16_t>& out, std::string* error);
bool readInt64(const json& object, const char* key, std::optional<std::int64_t>& out, std::string* error);
// Any number whose magnitude fits a 32-bit float; it is rounded to the nearest float.
bool readFloat(const json& object, const char* key, std::optional<float>& out, std::string* error);

// Sets `error` (when given) to `message`; returns false for use in return statements.
bool fail(std::string* error, std::string message);
// Prefixes the error of a nested value with its path: "press" + "kind: ..." -> "press.kind: ...".
bool failNested(std::string* error, const std::string& path, const std::string& nested);

// The float as the shortest decimal that reads back as the same float, so a stored 1.8 is
// written "1.8" and not 1.7999999523162842.
json floatValue(float value);

} // namespace tovaro::json_fields
