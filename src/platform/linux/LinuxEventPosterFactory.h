#pragma once

#include "platform/linux/LinuxEventPoster.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovaro {

class MainQueue;

// The values of the `--events` switch.
enum class EventsOption { automatic, uinput, x11, sim };
// "auto", "uinput", "x11", "sim"; nullopt for anything else.
std::optional<EventsOption> eventsOptionFromString(std::string_view text);

// The poster the application ends up with.
enum class EventBackend { uinput, x11, sim, none };

// What was found on this desktop.
struct EventBackendProbe {
    bool uinputWritable = false;
    bool x11WithXTest = false;
    bool operator==(const EventBackendProbe&) const = default;
};

// `auto` takes uinput when /dev/uinput is writable, else XTest when an X display with XTEST is
// reachable, else none; a forced choice is taken as it is.
EventBackend chooseEventBackend(EventsOption option, const EventBackendProbe& probe);

struct EventPosterSettings {
    std::string uinputPath = "/dev/uinput";
    // The X display; empty means $DISPLAY.
    std::string displayName;
    // Runs the X11 poster's restoration of the keyboard map; must outlive the poster.
    MainQueue* queue = nullptr;
    // An X11 session: text the uinput device cannot type goes through XTest (on Wayland it uses
    // the Unicode entry of IBus and GTK instead, since XTest reaches only XWayland windows).
    bool x11Session = false;
};

// The settings of the session the program runs in: $DISPLAY, and an X11 session when
// XDG_SESSION_TYPE says "x11" (or, where it is not set, when there is a DISPLAY and no
// WAYLAND_DISPLAY).
EventPosterSettings eventPosterSettingsFromEnvironment(MainQueue* queue);

struct MadeEventPoster {
    EventBackend backend = EventBackend::none;
    // The poster to use; null for `sim` (the caller keeps its simulated one). For `none` and
    // for a forced backend that fails, a poster that cannot post.
    std::unique_ptr<LinuxEventPoster> poster;
    // For the signal log: the backend in use, or why events cannot be posted (then `warning`).
    std::string logText;
    bool warning = false;
};

// Probes this desktop (opening /dev/uinput for writing, connecting to the X display).
EventBackendProbe probeEventBackends(const EventPosterSettings& settings);

// The poster of the `--events` switch, made and checked.
MadeEventPoster makeEventPoster(EventsOption option, const EventPosterSettings& settings);

} // namespace tovaro
