#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovaro {

// Small persistent key-value settings of the application (not the configuration file). Values
// are typed: a key written as a string reads as absent through boolValue, and vice versa.
// Writes never fail visibly; a backend that cannot persist keeps the value for this run.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual std::optional<bool> boolValue(std::string_view key) const = 0;
    virtual std::optional<std::string> stringValue(std::string_view key) const = 0;
    virtual void setBool(std::string_view key, bool value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual void remove(std::string_view key) = 0;
};

} // namespace tovaro
