/*
 * Turns the mirrored BlueZ tree into power sources and accessories on each call, with nothing
 * cached here. It relays the mirror's changes as onSourcesChanged, filtered to those that can
 * affect a battery.
 */
#include "platform/linux/BluezPowerSources.h"

namespace tovaro {

BluezPowerSources::BluezPowerSources(MainQueue& main, const std::string& busAddress)
    : mirror_(std::make_unique<BluezMirror>(main, busAddress))
{
    // The mirror's constructor does not raise onChanged, and its load answers come later on the
    // main queue, so setting the handler after construction misses nothing.
    mirror_->onChanged = life_.guard([this](const BluezEvent* event) { changed(event); });
}

BluezPowerSources::~BluezPowerSources()
{
    // Ending life_ first stops the guarded handler from reaching changed() while the mirror is
    // torn down.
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
        // A Connected property that is missing or of another type counts as not connected.
        if (tree.boolean(device, bluez::deviceInterface, "Connected") != true) continue;
        auto level = tree.integer(device, bluez::batteryInterface, "Percentage");
        auto name = tree.text(device, bluez::deviceInterface, "Name");
        if (!name) name = tree.text(device, bluez::deviceInterface, "Alias");
        // Keeping a null entry instead of skipping lets the list still count every connected
        // battery.
        if (!level || !name) {
            sources.push_back(std::nullopt); // a source without a usable description
            continue;
        }
        // Max Capacity is fixed at 100 so the percentage reads as the current capacity; for
        // example, Percentage 73 gives 73 of 100.
        sources.push_back(PropertyDictionary{
            {kPowerSourceNameKey, *name},
            {kPowerSourceCurrentCapacityKey, *level},
            {kPowerSourceMaxCapacityKey, int64_t{100}},
        });
    }
    return sources;
}

std::vector<BluetoothAccessory> BluezPowerSources::bluetoothAccessories()
{
    return accessoriesOf(mirror_->tree());
}

namespace {

struct DeviceId {
    uint16_t vendor = 0;
    uint16_t product = 0;
    uint16_t version = 0;
};

// The device id of a modalias as BlueZ writes it: "usb:v18D1p9450d0110", "bluetooth:v000Fp1200d1436".
std::optional<DeviceId> deviceIdOf(const std::string& modalias)
{
    // Everything before the colon is ignored. Each field after it is one key letter and exactly
    // four hex digits, read in v, p, d order.
    const auto colon = modalias.find(':');
    if (colon == std::string::npos) return std::nullopt;
    size_t at = colon + 1;
    const auto field = [&](char key) -> std::optional<uint16_t> {
        // Needs the key letter plus four more characters. For example, after "usb:" the field
        // v18D1 yields 0x18D1 and moves at five places on, to p9450.
        if (at + 5 > modalias.size() || modalias[at] != key) return std::nullopt;
        uint16_t value = 0;
        for (size_t end = at + 5, i = at + 1; i < end; ++i) {
            const char c = modalias[i];
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            // Any non-hex character makes the whole field absent; four digits cannot exceed
            // 0xFFFF, so the cast never truncates.
            if (digit < 0) return std::nullopt;
            value = static_cast<uint16_t>(value * 16 + digit);
        }
        at += 5;
        return value;
    };
    const auto vendor = field('v');
    const auto product = vendor ? field('p') : std::nullopt;
    if (!product) return std::nullopt;
    // Vendor and product are required; a missing or malformed d field leaves the version 0.
    return DeviceId{*vendor, *product, field('d').value_or(0)};
}

} // namespace

std::vector<BluetoothAccessory> BluezPowerSources::accessoriesOf(const BluezObjectTree& tree)
{
    std::vector<BluetoothAccessory> accessories;
    for (const auto& device : tree.pathsWith(bluez::deviceInterface)) {
        BluetoothAccessory accessory;
        accessory.identifier = device;
        // BlueZ keeps the alias the user gave, and falls back to the device's own name for it.
        accessory.name = tree.text(device, bluez::deviceInterface, "Alias")
                             .value_or(tree.text(device, bluez::deviceInterface, "Name").value_or(""));
        accessory.address = tree.text(device, bluez::deviceInterface, "Address").value_or("");
        accessory.connected = tree.boolean(device, bluez::deviceInterface, "Connected") == true;
        // A device without Modalias parses an empty text, gets no id, and keeps the id fields as
        // the accessory was built.
        if (const auto id = deviceIdOf(tree.text(device, bluez::deviceInterface, "Modalias").value_or(""))) {
            accessory.vendorId = id->vendor;
            accessory.productId = id->product;
            accessory.versionNumber = id->version;
        }
        accessory.serviceUUIDs = tree.texts(device, bluez::deviceInterface, "UUIDs");
        // A level left from before the link went away is not current.
        if (accessory.connected) accessory.batteryLevel = tree.integer(device, bluez::batteryInterface, "Percentage");
        accessories.push_back(std::move(accessory));
    }
    return accessories;
}

// A null event means a load ended and always notifies, as do signals other than PropertiesChanged.
// Property changes on other interfaces, such as GATT characteristics, are dropped.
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
