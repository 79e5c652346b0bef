/*
 * Builds the one-line text of the capabilities: version, preferred codec label and frame size.
 */
#include "voice/ATVVCapabilities.h"

namespace tovaro {

std::string ATVVCapabilities::summary() const
{
    std::string text(rawValue(version));
    text += " · ";
    text += label(preferredCodec());
    text += " · 帧长 ";
    text += std::to_string(frameSize);
    return text;
}

} // namespace tovaro
