#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovaro {

// BlueZ's objects as plain values, taken off the bus by BluezBus and read on the main queue:
// properties of the types BlueZ uses for what Tovaro reads (Booleans, integers, texts and
// object paths, lists of texts, byte arrays). Values of other types are left out.
using BluezValue = std::variant<bool, int64_t, std::string, std::vector<std::string>, std::vector<uint8_t>>;
using BluezProperties = std::map<std::string, BluezValue>;
using BluezInterfaces = std::map<std::string, BluezProperties>;
using BluezObjectMap = std::map<std::string, BluezInterfaces>; // by object path

namespace bluez {
inline constexpr const char* service = "org.bluez";
inline constexpr const char* adapterInterface = "org.bluez.Adapter1";
inline constexpr const char* deviceInterface = "org.bluez.Device1";
inline constexpr const char* gattServiceInterface = "org.bluez.GattService1";
inline constexpr const char* gattCharacteristicInterface = "org.bluez.GattCharacteristic1";
inline constexpr const char* batteryInterface = "org.bluez.Battery1";
} // namespace bluez

// The mirror of BlueZ's object manager: the answer to GetManagedObjects, kept current with
// InterfacesAdded, InterfacesRemoved and PropertiesChanged. Main queue only.
class BluezObjectTree {
public:
    void reset(BluezObjectMap objects) { objects_ = std::move(objects); }
    void clear() { objects_.clear(); }
    void addInterfaces(const std::string& path, const BluezInterfaces& interfaces);
    void removeInterfaces(const std::string& path, const std::vector<std::string>& interfaces);
    // Properties of an interface the tree does not hold are ignored: BlueZ announces every
    // interface before it changes one.
    void changeProperties(const std::string& path, const std::string& interface, const BluezProperties& changed,
        const std::vector<std::string>& invalidated);

    const BluezObjectMap& objects() const { return objects_; }
    const BluezProperties* find(const std::string& path, const std::string& interface) const;
    bool has(const std::string& path, const std::string& interface) const { return find(path, interface); }

    // Typed reads of one property; absent when the object, the interface or the property is
    // missing or has another type.
    std::optional<bool> boolean(const std::string& path, const std::string& interface, const std::string& name) const;
    std::optional<int64_t> integer(
        const std::string& path, const std::string& interface, const std::string& name) const;
    std::optional<std::string> text(
        const std::string& path, const std::string& interface, const std::string& name) const;
    std::vector<std::string> texts(
        const std::string& path, const std::string& interface, const std::string& name) const;
    std::optional<std::vector<uint8_t>> bytes(
        const std::string& path, const std::string& interface, const std::string& name) const;

    // Paths of every object with the interface, in path order.
    std::vector<std::string> pathsWith(const std::string& interface) const;
    // Paths of the objects with `interface` whose object-path property `link` names `owner`
    // (the services of a device, the characteristics of a service).
    std::vector<std::string> childrenOf(
        const std::string& owner, const std::string& interface, const std::string& link) const;

private:
    BluezObjectMap objects_;
};

} // namespace tovaro
