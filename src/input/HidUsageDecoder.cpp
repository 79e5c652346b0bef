#include "input/HidUsageDecoder.h"

#include "model/RemoteButtonCatalog.h"

namespace tovaro {

std::optional<uint16_t> HidUsageDecoder::decodeUsage(int64_t reportID, std::span<const uint8_t> bytes)
{
    switch (reportID) {
    case 1: {
        // Short key packets: one key index, sometimes after a zero byte.
        if (bytes.size() != 1 && bytes.size() != 2) return std::nullopt;
        uint8_t index = bytes.size() == 2 && bytes[0] == 0 ? bytes[1] : bytes[0];
        if (index == 0) return uint16_t{0};
        const auto& table = RemoteButtonCatalog::report1IndexToUsage();
        auto found = table.find(index);
        if (found == table.end()) return std::nullopt;
        return found->second;
    }
    case 2:
        // Consumer-control report: the usage, little-endian.
        if (bytes.size() < 2) return std::nullopt;
        return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    default:
        return std::nullopt;
    }
}

} // namespace tovaro
