/*
 * Implements the typed key readers and error helpers of json_fields on nlohmann::json's type
 * queries. Each reader first resolves the key with member(), so missing and null keys are treated
 * alike, then checks the JSON type. Numbers are converted through integral() or a float range
 * check before `out` is written. Failures go through fail(), which writes only when an error
 * string was supplied. floatValue() serves encoding, choosing the shortest decimal that reads back
 * as the same float.
 */
#include "model/JsonFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tovaro::json_fields {

namespace {

std::string typeError(const char* key, const char* expected, const json& value)
{
    // E.g. key "micGain", expected "a number" and a string value give "micGain: expected a number,
    // found string".
    return std::string(key) + ": expected " + expected + ", found " + value.type_name();
}

// The exact integral value of a JSON number, if it has one within [min, max].
template <typename T> std::optional<T> integral(const json& value, T min, T max)
{
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        // An unsigned value cannot be below min, so only max is checked; e.g. 70000 fails against
        // 65535 for uint16.
        if (v > static_cast<std::uint64_t>(max)) return std::nullopt;
        return static_cast<T>(v);
    }
    if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        if (v < static_cast<std::int64_t>(min)) return std::nullopt;
        // The comparison is done in uint64 so that max is never narrowed to int64, and the v > 0
        // test keeps negative values out of that unsigned cast.
        if (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(max)) return std::nullopt;
        return static_cast<T>(v);
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        // Only whole finite values pass, so 36.0 becomes 36 while 36.5, NaN and infinity are
        // refused.
        if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
        // Compare in double; both bounds used here convert exactly or err on the safe side.
        if (d < static_cast<double>(min) || d >= static_cast<double>(max) + 1.0) return std::nullopt;
        return static_cast<T>(d);
    }
    // Booleans, strings, arrays and objects arrive here and are refused, so true never reads as 1.
    return std::nullopt;
}

} // namespace

const json* member(const json& object, const char* key)
{
    auto found = object.find(key);
    // A null member is treated exactly like a missing one, so callers cannot tell the two apart.
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

bool fail(std::string* error, std::string message)
{
    // With a null error pointer the message is discarded; the caller still gets false.
    if (error) *error = std::move(message);
    return false;
}

bool failNested(std::string* error, const std::string& path, const std::string& nested)
{
    // The dot is left out when the nested text is empty or starts with an index: "bindings" +
    // "[2].code: ..." gives "bindings[2].code: ...", while "press" + "kind: ..." gives
    // "press.kind: ...".
    return fail(error, path + (nested.empty() || nested[0] == '[' ? "" : ".") + nested);
}

bool readString(const json& object, const char* key, std::optional<std::string>& out, std::string* error)
{
    const json* value = member(object, key);
    if (!value) return true;
    if (!value->is_string()) return fail(error, typeError(key, "a string", *value));
    out = value->get<std::string>();
    return true;
}

bool readBool(const json& object, const char* key, std::optional<bool>& out, std::string* error)
{
    const json* value = member(object, key);
    if (!value) return true;
    if (!value->is_boolean()) return fail(error, typeError(key, "a boolean", *value));
    out = value->get<bool>();
    return true;
}

bool readStringList(
    const json& object, const char* key, std::optional<std::vector<std::string>>& out, std::string* error)
{
    const json* value = member(object, key);
    if (!value) return true;
    if (!value->is_array()) return fail(error, typeError(key, "an array of strings", *value));
    std::vector<std::string> list;
    list.reserve(value->size());
    for (const json& item : *value) {
        // The message names the type of the whole array, not of the bad item. `out` keeps its
        // earlier value because the list is only moved in on success.
        if (!item.is_string()) return fail(error, typeError(key, "an array of strings", *value));
        list.push_back(item.get<std::string>());
    }
    out = std::move(list);
    return true;
}

bool readUInt16(const json& object, const char* key, std::optional<std::uint16_t>& out, std::string* error)
{
    const json* value = member(object, key);
    if (!value) return true;
    auto v = integral<std::uint16_t>(*value, 0, std::numeric_limits<std::uint16_t>::max());
    if (!v) return fail(error, typeError(key, "an integer from 0 to 65535", *value));
    out = *v;
    return true;
}

bool readInt64(const json& object, const char* key, std::optional<std::int64_t>& out, std::string* error)
{
    const json* value = member(object, key);
    if (!value) return true;
    std::optional<std::int64_t> v;
    if (value->is_number_float()) {
        // 2^63 is the first double above the range; the lower bound -2^63 is exact.
        double d = value->get<double>();
        // E.g. 1e3 passes as 1000, while 1e19 and 2.5 fail.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            v = static_cast<std::int64_t>(d);
    } else {
        v = integral<std::int64_t>(
            *value, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    }
    if (!v) return fail(error, typeError(key, "a 64-bit integer", *value));
    out = *v;
    return true;
}

bool readFloat(const json& object, const char* key, std::optional<float>& out, std::string* error)
{
    const json* value = member(object, key);
    if (!value) return true;
    if (!value->is_number()) return fail(error, typeError(key, "a number", *value));
    double d = value->get<double>();
    // Numbers up to half a unit beyond the largest float still round to it ("3.4028235e+38" is
    // how the largest float is written); 2^128 - 2^103 and above would round to infinity.
    constexpr double maxFloat = std::numeric_limits<float>::max();
    const double limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    // E.g. 3.4028235e+38 passes and is clamped to the largest float, while 1e39 fails.
    if (!std::isfinite(d) || std::fabs(d) >= limit)
        return fail(error, std::string(key) + ": the number does not fit a 32-bit float");
    // For values between the largest float and the limit, clamping keeps the conversion within
    // float's range; those values all round to the largest float anyway.
    out = static_cast<float>(std::clamp(d, -maxFloat, maxFloat));
    return true;
}

json floatValue(float value)
{
    if (!std::isfinite(value)) return json(static_cast<double>(value)); // written as null by the encoder
    char buffer[64];
    // to_chars on a float gives the shortest text that reads back as that float, e.g. "1.8" for
    // 1.8f; parsing that as a double gives 1.8, not the float's exact 1.7999999523...
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec == std::errc()) {
        double shortest = 0;
        auto parsed = std::from_chars(buffer, end, shortest);
        // Guard against double rounding: keep the short form only if it reads back exactly.
        if (parsed.ec == std::errc() && static_cast<float>(shortest) == value) return json(shortest);
    }
    // Reached when formatting fails or the short form does not read back; the float's exact double
    // value is written instead, e.g. 1.7999999523162842 for 1.8f.
    return json(static_cast<double>(value));
}

} // namespace tovaro::json_fields
