/*
 * Formats a record's release number for display and picks out remote batches by release,
 * manufacturer or firmware.
 */
#include "input/RemoteDeviceInfo.h"

#include "core/Text.h"

#include <cstdio>

namespace tovaro {

std::string RemoteDeviceInfo::versionHex() const
{
    // Zero and negative values show the dash; otherwise the hex is padded to at least four digits.
    if (versionNumber <= 0) return "—";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%04llX", static_cast<unsigned long long>(versionNumber));
    return buffer;
}

bool RemoteDeviceInfo::isKnownShortPacketBatch() const
{
    if (versionNumber == 0x011B) return true;
    if (text::caseInsensitiveEquals(manufacturer, "zhuhai_jieli")) return true;
    auto trimmedFirmware = text::trimmed(firmware);
    return trimmedFirmware == "26.0" || trimmedFirmware == "26.7";
}

} // namespace tovaro
