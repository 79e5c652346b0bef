#pragma once

#include <cstdint>

namespace tovaro {

// Which desktop's conventions the desktop actions follow: the shortcut or program each action
// uses and the shortcut its label names. The application on a Linux desktop follows that desktop;
// the simulated machine is either (a Linux desktop unless asked for a Mac), and the golden
// transcripts exist for both.
enum class DesktopFlavour : std::uint8_t {
    macOS,
    linuxDesktop,
};

} // namespace tovaro
