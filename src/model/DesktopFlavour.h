#pragma once

#include <cstdint>

namespace tovaro {

// Which desktop's conventions the desktop actions follow: the shortcut or program each action
// uses and the shortcut its label names. The simulated machine and the transcripts follow macOS;
// the application on a Linux desktop follows that desktop.
enum class DesktopFlavour : std::uint8_t {
    macOS,
    linuxDesktop,
};

} // namespace tovaro
