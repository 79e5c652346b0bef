#include "voice/ATVVCommands.h"

namespace tovaro {

ATVVCommands::Bytes ATVVCommands::micOpen(const std::optional<ATVVCapabilities>& caps)
{
    // v0.4 names the codec in a 16-bit field: 0x00 then the codec byte.
    if (isV04(caps)) return {0x0C, 0x00, rawValue(caps->preferredCodec())};
    return {0x0C, 0x00};
}

ATVVCommands::Bytes ATVVCommands::micClose(const std::optional<ATVVCapabilities>& caps, uint8_t lastStreamID)
{
    if (isV04(caps)) return {0x0D};
    return {0x0D, lastStreamID};
}

ATVVCommands::Bytes ATVVCommands::micExtend(const std::optional<ATVVCapabilities>& caps, uint8_t lastStreamID)
{
    if (isV04(caps)) return micOpen(caps);
    return {0x0E, lastStreamID};
}

} // namespace tovaro
