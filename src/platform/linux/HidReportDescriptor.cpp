/*
 * Walks the items of a HID report descriptor once, from the first byte. Each short item's prefix
 * gives its data size, type and tag, and long items are stepped over whole. It keeps the usage
 * page and usage seen before the first collection item, and records whether any report-id item
 * appears. When an item would run past the end, it stops and sets complete to false.
 */
#include "platform/linux/HidReportDescriptor.h"

namespace tovaro {

namespace {

constexpr uint8_t longItemPrefix = 0xFE;
// Item type (bits 2-3) and tag (bits 4-7) of the items read here.
constexpr uint8_t mainItem = 0, globalItem = 1, localItem = 2;
constexpr uint8_t collectionTag = 0x0A, usagePageTag = 0x00, reportIdTag = 0x08, usageTag = 0x00;

} // namespace

HidReportDescriptor HidReportDescriptor::parse(std::span<const uint8_t> bytes)
{
    HidReportDescriptor result;
    std::optional<uint32_t> usagePage;
    std::optional<uint32_t> usage; // the last local usage before the first collection
    bool sawCollection = false;
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t prefix = bytes[i];
        if (prefix == longItemPrefix) {
            // A long item needs its prefix, data-size and tag bytes, which are three bytes from i.
            if (i + 2 >= bytes.size()) {
                result.complete = false;
                break;
            }
            const size_t size = bytes[i + 1];
            if (i + 3 + size > bytes.size()) {
                result.complete = false;
                break;
            }
            i += 3 + size;
            continue;
        }
        static constexpr size_t sizes[] = {0, 1, 2, 4};
        // The low two bits code the data size, and code 3 means four bytes.
        const size_t size = sizes[prefix & 0x03];
        if (i + 1 + size > bytes.size()) {
            result.complete = false;
            break;
        }
        uint32_t data = 0;
        // Data bytes are little-endian.
        for (size_t k = 0; k < size; ++k) data |= uint32_t(bytes[i + 1 + k]) << (8 * k);
        const uint8_t type = (prefix >> 2) & 0x03;
        const uint8_t tag = prefix >> 4;
        if (type == globalItem && tag == usagePageTag) usagePage = data;
        if (type == globalItem && tag == reportIdTag) result.usesReportIds = true;
        if (type == localItem && tag == usageTag && !sawCollection) usage = size == 4 ? data : (data & 0xFFFF);
        // Example: for 05 01, 09 06, A1 01, the first collection takes page 1 and usage 6. Later
        // collections leave the result alone.
        if (type == mainItem && tag == collectionTag && !sawCollection) {
            sawCollection = true;
            if (usage && size_t(*usage >> 16) != 0) {
                // A four-byte usage carries its own page in the high half.
                result.primaryUsagePage = uint16_t(*usage >> 16);
                result.primaryUsage = uint16_t(*usage & 0xFFFF);
            } else {
                if (usagePage) result.primaryUsagePage = uint16_t(*usagePage);
                if (usage) result.primaryUsage = uint16_t(*usage);
            }
        }
        i += 1 + size;
    }
    return result;
}

} // namespace tovaro
