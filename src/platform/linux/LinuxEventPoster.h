#pragma once

#include "platform/EventPoster.h"

#include <functional>
#include <string>

namespace tovaro {

// What the Linux posters add to the port: a way to let go of everything and close, and a word
// about events they cannot post on this desktop.
class LinuxEventPoster : public EventPoster {
public:
    // Lets go of every key and button this poster holds down, then closes its device or
    // connection; afterwards events cannot be created and nothing is posted. Idempotent; the
    // destructor does it too. Safe from any thread.
    virtual void stop() = 0;

    // Called once per key the desktop has no key for (fn, a code the key table does not know),
    // with the text for the signal log; such events are dropped. Called on the posting thread,
    // outside the poster's lock. Set before the first event.
    std::function<void(const std::string& message)> onWarning;
};

} // namespace tovaro
