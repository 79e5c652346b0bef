#pragma once

#include <string>
#include <vector>

namespace tovaro {

// Words that single out audio devices by their names (any case): the loopback devices the voice
// is played into, most wanted first, and the microphones to return to when neither the user nor
// the switch remembered one. They are facts of a desk, not of the code: the desktop the
// application runs on supplies them.
struct AudioDeviceHints {
    std::vector<std::string> loopback;
    std::vector<std::string> fallback;
    bool operator==(const AudioDeviceHints&) const = default;

    // A Mac: the virtual microphone, else BlackHole; a wireless receiver's microphone, else a
    // Studio Display's.
    static AudioDeviceHints macOS();
    // A Linux desktop's sound server: the virtual microphone it makes, and no favourites.
    static AudioDeviceHints linuxDesktop();
};

} // namespace tovaro
