/*
 * Turns the `--events` switch into a poster. It parses the text, probes the desktop only for auto,
 * chooses a backend, then opens and checks that backend. Each failure still yields a
 * MadeEventPoster carrying a poster that cannot post and a warning text, so a null poster means
 * sim only. Under an X11 session, a uinput poster gets a connected X11 poster to type Unicode
 * text.
 */
#include "platform/linux/LinuxEventPosterFactory.h"

#include "core/FileDescriptor.h"
#include "platform/linux/LinuxInputTexts.h"
#include "platform/linux/UinputEventPoster.h"
#include "platform/linux/UnavailableEventPoster.h"
#include "platform/linux/X11EventPoster.h"

#include <cstdlib>
#include <fcntl.h>

namespace tovaro {

namespace texts = linuxInputTexts;

std::optional<EventsOption> eventsOptionFromString(std::string_view text)
{
    if (text == "auto") return EventsOption::automatic;
    if (text == "uinput") return EventsOption::uinput;
    if (text == "x11") return EventsOption::x11;
    if (text == "sim") return EventsOption::sim;
    return std::nullopt;
}

// A forced option ignores the probe. For example, the probe {uinputWritable false, x11WithXTest
// true} gives x11 under automatic, but uinput when uinput is forced.
EventBackend chooseEventBackend(EventsOption option, const EventBackendProbe& probe)
{
    switch (option) {
    case EventsOption::uinput:
        return EventBackend::uinput;
    case EventsOption::x11:
        return EventBackend::x11;
    case EventsOption::sim:
        return EventBackend::sim;
    case EventsOption::automatic:
        break;
    }
    if (probe.uinputWritable) return EventBackend::uinput;
    if (probe.x11WithXTest) return EventBackend::x11;
    return EventBackend::none;
}

EventBackendProbe probeEventBackends(const EventPosterSettings& settings)
{
    EventBackendProbe probe;
    // The descriptor is opened only to test write access and is not kept.
    probe.uinputWritable
        = FileDescriptor(::open(settings.uinputPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)).valid();
    // A throwaway X11 poster without a queue serves as the test for a reachable display with
    // XTEST.
    probe.x11WithXTest = X11EventPoster(settings.displayName).isConnected();
    return probe;
}

EventPosterSettings eventPosterSettingsFromEnvironment(MainQueue* queue)
{
    const auto variable = [](const char* name) -> std::string_view {
        const char* value = std::getenv(name);
        return value ? value : "";
    };
    EventPosterSettings settings;
    settings.queue = queue;
    const std::string_view sessionType = variable("XDG_SESSION_TYPE");
    // With XDG_SESSION_TYPE unset, DISPLAY=":0" and no WAYLAND_DISPLAY give an X11 session. With
    // XDG_SESSION_TYPE="wayland" the answer is false whatever DISPLAY holds.
    settings.x11Session = sessionType.empty() ? !variable("DISPLAY").empty() && variable("WAYLAND_DISPLAY").empty()
                                              : sessionType == "x11";
    return settings;
}

namespace {

MadeEventPoster unavailable(EventBackend backend, std::string logText)
{
    return {backend, std::make_unique<UnavailableEventPoster>(), std::move(logText), true};
}

} // namespace

MadeEventPoster makeEventPoster(EventsOption option, const EventPosterSettings& settings)
{
    // Forced options skip probing, so the all-false default probe is never read for them.
    const EventBackendProbe probe
        = option == EventsOption::automatic ? probeEventBackends(settings) : EventBackendProbe{};
    switch (chooseEventBackend(option, probe)) {
    case EventBackend::sim:
        return {EventBackend::sim, nullptr, std::string(texts::postingSimulated), false};
    case EventBackend::none:
        return unavailable(EventBackend::none, std::string(texts::cannotPost));
    case EventBackend::uinput: {
        auto poster = UinputEventPoster::open(settings.uinputPath);
        if (!poster->isCreated())
            return unavailable(EventBackend::uinput, std::string(texts::uinputFailedPrefix) + poster->failure());
        if (settings.x11Session) {
            // Shared so the typing closure keeps the X11 connection for as long as the uinput
            // poster keeps the closure. If the connection fails, typeUnicode stays unset.
            auto text = std::make_shared<X11EventPoster>(settings.displayName, settings.queue);
            if (text->isConnected())
                poster->typeUnicode = [text](std::u16string_view units) { return text->typeText(units); };
        }
        return {EventBackend::uinput, std::move(poster), std::string(texts::postingWithUinput), false};
    }
    case EventBackend::x11: {
        auto poster = std::make_unique<X11EventPoster>(settings.displayName, settings.queue);
        if (!poster->isConnected())
            return unavailable(EventBackend::x11, std::string(texts::x11FailedPrefix) + poster->failure());
        std::string logText = std::string(texts::postingWithX11Prefix) + poster->displayName();
        return {EventBackend::x11, std::move(poster), std::move(logText), false};
    }
    }
    // Every enumerator returns inside the switch, so this is reached only by a value outside the
    // enumeration, and it answers as if nothing could post.
    return unavailable(EventBackend::none, std::string(texts::cannotPost));
}

} // namespace tovaro
