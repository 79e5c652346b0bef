#include "platform/linux/BluezPowerSources.h"

namespace tovaro {

BluezPowerSources::BluezPowerSources(MainQueue& main, const std::string& busAddress)
    : mirror_(std::make_unique<BluezMirror>(main, busAddress))
{
    mirror_->onChanged = life_.guard([this](const BluezEvent* event) { changed(event); });
}

BluezPowerSources::~BluezPowerSources()
{
    life_.end();
    mirror_.reset();
}

std::vector<std::optional<PropertyDictionary>> BluezPowerSources::snapshot()
{
    return sourcesOf(mirror_->tree());
}

std::vector<std::optional<PropertyDictionary>> BluezPowerSources::sourcesOf(const BluezObjectTree& tree)
{
    std::vector<std::optional<PropertyDictionary>> sources;
    for (const auto& device : tree.pathsWith(bluez::batteryInterface)) {
        if (tree.boolean(device, bluez::deviceInterface, "Connected") != true) continue;
        auto level = tree.integer(device, bluez::batteryInterface, "Percentage");
        auto name = tree.text(device, bluez::deviceInterface, "Name");
        if (!name) name = tree.text(device, bluez::deviceInterface, "Alias");
        if (!level || !name) {
            sources.push_back(std::nullopt); // a source without a usable description
            continue;
        }
        sources.push_back(PropertyDictionary{
            {kPowerSourceNameKey, *name},
            {kPowerSourceCurrentCapacityKey, *level},
            {kPowerSourceMaxCapacityKey, int64_t{100}},
        });
    }
    return sources;
}

void BluezPowerSources::changed(const BluezEvent* event)
{
    if (event) {
        // Only what can change a battery source matters: a level, a device's connection or
        // name, objects coming and going, BlueZ itself.
        if (auto properties = std::get_if<bluezEvent::PropertiesChanged>(event); properties
            && properties->interface != bluez::batteryInterface && properties->interface != bluez::deviceInterface)
            return;
    }
    if (onSourcesChanged) onSourcesChanged();
}

} // namespace tovaro
