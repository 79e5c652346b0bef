/*
 * Stores each key as either a bool or a string in a map with transparent comparison, so
 * string_view keys are looked up without building a std::string.
 */
#include "platform/sim/SimUserDefaults.h"

namespace tovaro::sim {

std::optional<bool> SimUserDefaults::boolValue(std::string_view key) const
{
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    // A key holding a string reads as absent here, just like a missing key; stringValue treats a
    // stored bool the same way.
    if (const bool* value = std::get_if<bool>(&found->second)) return *value;
    return std::nullopt;
}

std::optional<std::string> SimUserDefaults::stringValue(std::string_view key) const
{
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    if (const std::string* value = std::get_if<std::string>(&found->second)) return *value;
    return std::nullopt;
}

void SimUserDefaults::setBool(std::string_view key, bool value)
{
    values_.insert_or_assign(std::string(key), value);
    ++writeCount_;
}

void SimUserDefaults::setString(std::string_view key, std::string_view value)
{
    values_.insert_or_assign(std::string(key), std::string(value));
    ++writeCount_;
}

void SimUserDefaults::remove(std::string_view key)
{
    if (auto found = values_.find(key); found != values_.end()) values_.erase(found);
    // Counted even when the key was not there.
    ++writeCount_;
}

bool SimUserDefaults::contains(std::string_view key) const
{
    return values_.find(key) != values_.end();
}

} // namespace tovaro::sim
