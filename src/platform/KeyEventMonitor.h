#pragma once

#include <cstdint>
#include <functional>

namespace tovaro {

// The bits of the flags word a key event carries (transcripts write posted keys with it too).
namespace eventFlags {
constexpr uint64_t nonCoalesced = 0x100;
constexpr uint64_t shift = 0x20000;
constexpr uint64_t control = 0x40000;
constexpr uint64_t alternate = 0x80000;
constexpr uint64_t command = 0x100000;
constexpr uint64_t secondaryFn = 0x800000;
} // namespace eventFlags

// A key event delivered to the application's own windows, in the configuration's words: the key
// by the code the configuration file stores, the modifiers as a flags word.
struct KeyEvent {
    enum class Type { keyDown = 10, flagsChanged = 12 };

    Type type = Type::keyDown;
    uint16_t keyCode = 0;
    uint64_t modifierFlags = 0;
    bool operator==(const KeyEvent&) const = default;
};

// What a monitor's handler does with an event.
enum class KeyEventVerdict { letThrough, swallow };

// Application-local monitors of key events: they see the events sent to this application's
// windows before the windows do, and may swallow them. Main queue only.
class KeyEventMonitor {
public:
    using Handler = std::function<KeyEventVerdict(const KeyEvent&)>;
    using MonitorID = uint64_t;

    // Event mask bits (1 << event type).
    static constexpr uint64_t keyDownMask = 1u << 10;
    static constexpr uint64_t flagsChangedMask = 1u << 12;

    virtual ~KeyEventMonitor() = default;

    // Installs a monitor for the events in `mask`; returns its id (never 0).
    virtual MonitorID addLocalMonitor(uint64_t mask, Handler handler) = 0;
    // Removes a monitor; unknown ids are ignored. A monitor may remove itself from its handler.
    virtual void removeMonitor(MonitorID id) = 0;
};

} // namespace tovaro
