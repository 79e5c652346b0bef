/*
 * Stores BlueZ's objects as path, then interface, then property maps, and offers typed reads of
 * them. The mirror feeds it the full list and then each signal. Readers use pathsWith and
 * childrenOf to walk from devices down to their services and characteristics.
 */
#include "platform/linux/BluezObjects.h"

namespace tovaro {

namespace {

// Absent on a null property map, a missing name or a value of another alternative; for example, a
// Percentage held as int64_t read as bool gives nullopt.
template <typename T> std::optional<T> read(const BluezProperties* properties, const std::string& name)
{
    if (!properties) return std::nullopt;
    auto found = properties->find(name);
    if (found == properties->end()) return std::nullopt;
    if (auto value = std::get_if<T>(&found->second)) return *value;
    return std::nullopt;
}

} // namespace

void BluezObjectTree::addInterfaces(const std::string& path, const BluezInterfaces& interfaces)
{
    auto& object = objects_[path];
    // Creates the object if needed; an interface announced again replaces its whole property map
    // rather than merging into it.
    for (const auto& [name, properties] : interfaces) object[name] = properties;
}

void BluezObjectTree::removeInterfaces(const std::string& path, const std::vector<std::string>& interfaces)
{
    auto object = objects_.find(path);
    if (object == objects_.end()) return;
    for (const auto& name : interfaces) object->second.erase(name);
    // An object with no interfaces left is dropped, so objects() no longer lists it.
    if (object->second.empty()) objects_.erase(object);
}

void BluezObjectTree::changeProperties(const std::string& path, const std::string& interface,
    const BluezProperties& changed, const std::vector<std::string>& invalidated)
{
    auto object = objects_.find(path);
    if (object == objects_.end()) return;
    auto properties = object->second.find(interface);
    if (properties == object->second.end()) return;
    for (const auto& [name, value] : changed) properties->second[name] = value;
    // Invalidated names are erased after the changes are applied, so a name in both lists ends up
    // absent.
    for (const auto& name : invalidated) properties->second.erase(name);
}

const BluezProperties* BluezObjectTree::find(const std::string& path, const std::string& interface) const
{
    auto object = objects_.find(path);
    if (object == objects_.end()) return nullptr;
    auto properties = object->second.find(interface);
    return properties == object->second.end() ? nullptr : &properties->second;
}

std::optional<bool> BluezObjectTree::boolean(
    const std::string& path, const std::string& interface, const std::string& name) const
{
    return read<bool>(find(path, interface), name);
}

std::optional<int64_t> BluezObjectTree::integer(
    const std::string& path, const std::string& interface, const std::string& name) const
{
    return read<int64_t>(find(path, interface), name);
}

std::optional<std::string> BluezObjectTree::text(
    const std::string& path, const std::string& interface, const std::string& name) const
{
    return read<std::string>(find(path, interface), name);
}

std::vector<std::string> BluezObjectTree::texts(
    const std::string& path, const std::string& interface, const std::string& name) const
{
    // A missing or mistyped list reads as empty, so callers cannot tell it from an empty one.
    return read<std::vector<std::string>>(find(path, interface), name).value_or(std::vector<std::string>{});
}

std::optional<std::vector<uint8_t>> BluezObjectTree::bytes(
    const std::string& path, const std::string& interface, const std::string& name) const
{
    return read<std::vector<uint8_t>>(find(path, interface), name);
}

std::vector<std::string> BluezObjectTree::pathsWith(const std::string& interface) const
{
    std::vector<std::string> paths;
    for (const auto& [path, interfaces] : objects_) {
        // The map keeps paths sorted, which gives the path order the result comes in.
        if (interfaces.count(interface)) paths.push_back(path);
    }
    return paths;
}

std::vector<std::string> BluezObjectTree::childrenOf(
    const std::string& owner, const std::string& interface, const std::string& link) const
{
    std::vector<std::string> paths;
    for (const auto& path : pathsWith(interface)) {
        // Object-path properties are stored as texts, so an equal string links the child; objects
        // lacking the property never match.
        if (text(path, interface, link) == owner) paths.push_back(path);
    }
    return paths;
}

} // namespace tovaro
