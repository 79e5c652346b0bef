#include "platform/linux/HidrawNode.h"

#include "platform/linux/HidReportDescriptor.h"

#include <cerrno>
#include <charconv>

namespace tovaro {

namespace {

std::optional<uint32_t> hexField(std::string_view text)
{
    uint32_t value = 0;
    if (text.empty()) return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

const std::string* udevProperty(const HidrawNode& node, const char* name)
{
    auto found = node.hidProperties.find(name);
    return found == node.hidProperties.end() ? nullptr : &found->second;
}

} // namespace

std::optional<HidId> parseHidId(const std::string& text)
{
    const auto first = text.find(':');
    if (first == std::string::npos) return std::nullopt;
    const auto second = text.find(':', first + 1);
    if (second == std::string::npos) return std::nullopt;
    auto bus = hexField(std::string_view(text).substr(0, first));
    auto vendor = hexField(std::string_view(text).substr(first + 1, second - first - 1));
    auto product = hexField(std::string_view(text).substr(second + 1));
    if (!bus || !vendor || !product) return std::nullopt;
    return HidId{*bus, *vendor, *product};
}

PropertyDictionary hidrawProperties(const HidrawNode& node)
{
    PropertyDictionary properties;
    std::optional<HidId> id;
    if (auto text = udevProperty(node, "HID_ID")) id = parseHidId(*text);
    if (id) {
        properties["VendorID"] = int64_t(id->vendor);
        properties["ProductID"] = int64_t(id->product);
        if (id->bus == kHidBusBluetooth) properties["Transport"] = std::string("Bluetooth");
        if (id->bus == kHidBusUSB) properties["Transport"] = std::string("USB");
    }
    if (auto name = udevProperty(node, "HID_NAME"); name && !name->empty()) properties["Product"] = *name;
    if (auto unique = udevProperty(node, "HID_UNIQ"); unique && !unique->empty()) {
        properties[id && id->bus == kHidBusBluetooth ? "DeviceAddress" : "SerialNumber"] = *unique;
    }
    if (node.inputVersion) properties["VersionNumber"] = *node.inputVersion;
    if (!node.reportDescriptor.empty()) {
        properties["ReportDescriptor"] = node.reportDescriptor;
        const auto descriptor = HidReportDescriptor::parse(node.reportDescriptor);
        if (descriptor.primaryUsagePage) properties["PrimaryUsagePage"] = int64_t(*descriptor.primaryUsagePage);
        if (descriptor.primaryUsage) properties["PrimaryUsage"] = int64_t(*descriptor.primaryUsage);
    }
    return properties;
}

bool hidPropertiesMatch(const PropertyDictionary& matching, const PropertyDictionary& properties)
{
    for (const auto& [key, wanted] : matching) {
        const PropertyValue* value = property::find(properties, key);
        if (!value) return false;
        auto a = property::number(*value), b = property::number(wanted);
        if (a && b ? *a != *b : *value != wanted) return false;
    }
    return true;
}

IOReturn ioReturnForErrno(int error)
{
    switch (error) {
    case 0:
        return kIOReturnSuccess;
    case EACCES:
    case EPERM:
        return kIOReturnNotPermitted;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return kIOReturnNoDevice;
    case EBUSY:
        return kIOReturnExclusiveAccess;
    default:
        return kIOReturnError;
    }
}

} // namespace tovaro
