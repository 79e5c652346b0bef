#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovaro {

// One value of a platform property dictionary, with the type the platform gave it: text, a
// number (integer or floating point), a Boolean, or raw data. Readers accept a value only when
// it has the type they expect, the way the platform's own callers check type ids.
using PropertyValue = std::variant<std::string, int64_t, double, bool, std::vector<uint8_t>>;
using PropertyDictionary = std::map<std::string, PropertyValue>;

namespace property {

inline const std::string* text(const PropertyValue& value)
{
    return std::get_if<std::string>(&value);
}

inline bool isNumber(const PropertyValue& value)
{
    return std::holds_alternative<int64_t>(value) || std::holds_alternative<double>(value);
}

// A number as a double; absent for any other type. Booleans are not numbers here.
inline std::optional<double> number(const PropertyValue& value)
{
    if (auto i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
    if (auto d = std::get_if<double>(&value)) return *d;
    return std::nullopt;
}

// A number's integer value; a floating-point number is truncated toward zero (out-of-range or
// NaN values give absent).
inline std::optional<int64_t> integer(const PropertyValue& value)
{
    if (auto i = std::get_if<int64_t>(&value)) return *i;
    if (auto d = std::get_if<double>(&value)) {
        if (!(*d > -9.2e18 && *d < 9.2e18)) return std::nullopt;
        return static_cast<int64_t>(*d);
    }
    return std::nullopt;
}

inline const PropertyValue* find(const PropertyDictionary& dictionary, const std::string& key)
{
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : &it->second;
}

} // namespace property

} // namespace tovaro
