#pragma once

#include <cstdint>
#include <functional>

namespace tovaro {

// A key event delivered to the application's own windows.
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
