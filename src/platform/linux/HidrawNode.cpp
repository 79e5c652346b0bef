/*
 * Turns a hidraw node, as udev describes it, into the port's device description, and sorts errno
 * values into the port's errors. hidrawDeviceInfo reads the vendor, product and bus through
 * parseHidId from HID_ID, then fills the name, the unique id, the release number and the usage
 * from the node and its parsed report descriptor.
 */
#include "platform/linux/HidrawNode.h"

#include "platform/linux/HidReportDescriptor.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace tovaro {

namespace {

// The whole field must be hexadecimal: an empty field, trailing characters or a value too big for
// 32 bits give nullopt; "0x05" stops at the x and fails too.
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

// Only the first two colons split the text, so a third colon lands in the product field and fails
// it; "0005:00001234:00005678" gives bus 5, vendor 0x1234, product 0x5678.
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

HidDeviceInfo hidrawDeviceInfo(const HidrawNode& node)
{
    HidDeviceInfo info;
    info.path = node.syspath;
    std::optional<HidId> id;
    if (auto text = udevProperty(node, "HID_ID")) id = parseHidId(*text);
    if (id) {
        // The cast keeps the low 16 bits: 0x12345 becomes 0x2345.
        info.vendorId = static_cast<uint16_t>(id->vendor);
        info.productId = static_cast<uint16_t>(id->product);
        if (id->bus == kHidBusBluetooth) info.busType = HidBusType::bluetooth;
        if (id->bus == kHidBusUSB) info.busType = HidBusType::usb;
    }
    if (auto name = udevProperty(node, "HID_NAME"); name && !name->empty()) info.product = *name;
    // The bus type set above decides where HID_UNIQ goes, so this has to come after it.
    if (auto unique = udevProperty(node, "HID_UNIQ"); unique && !unique->empty()) {
        if (info.busType == HidBusType::bluetooth)
            info.bluetoothAddress = *unique;
        else
            info.serialNumber = *unique;
    }
    if (node.inputVersion) info.releaseNumber = *node.inputVersion;
    const auto descriptor = HidReportDescriptor::parse(node.reportDescriptor);
    info.usagePage = descriptor.primaryUsagePage.value_or(0);
    info.usage = descriptor.primaryUsage.value_or(0);
    return info;
}

HidError hidErrorForErrno(int error)
{
    // Any errno not listed becomes `failed`; the text is always strerror's.
    switch (error) {
    case EACCES:
    case EPERM:
        return {HidError::Kind::accessDenied, std::strerror(error)};
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return {HidError::Kind::noDevice, std::strerror(error)};
    case EBUSY:
        return {HidError::Kind::busy, std::strerror(error)};
    default:
        return {HidError::Kind::failed, std::strerror(error)};
    }
}

} // namespace tovaro
