/*
 * Checks how the Linux event poster is picked and built. eventsOptionFromString turns text into an
 * EventsOption, and probeEventBackends tests the uinput path and X display named in
 * EventPosterSettings. chooseEventBackend combines the option with the probe, and makeEventPoster
 * builds the result: a backend, a poster (or none), a log text and a warning flag. The tests use a
 * path and a display name that cannot open, a private X server, and environment variables set for
 * one case at a time.
 */
#include "platform/linux/LinuxEventPosterFactory.h"

#include "core/ManualMainQueue.h"
#include "platform/linux/LinuxInputTexts.h"
#include "platform/linux/X11EventPoster.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include "support/PrivateXServer.h"

using namespace tovaro;
namespace texts = linuxInputTexts;

namespace {

// A path that cannot exist, so opening uinput fails with ENOENT; the forced-uinput test expects
// that error's text in the log.
constexpr const char* noUinput = "/nonexistent/uinput";
// A display name that no X server answers, so opening it fails and the X11 log text reports
// "cannot open display" with this name quoted.
constexpr const char* noDisplay = ":2147483";

} // namespace

TEST(LinuxEventPosterFactory, TheEventsSwitchNamesFourChoices)
{
    // Parsing is exact and case-sensitive: only the four lower-case words are accepted, so "X11",
    // "automatic" and the empty string give nullopt.
    const std::vector<std::pair<std::string, std::optional<EventsOption>>> cases{
        {"auto", EventsOption::automatic},
        {"uinput", EventsOption::uinput},
        {"x11", EventsOption::x11},
        {"sim", EventsOption::sim},
        {"X11", std::nullopt},
        {"automatic", std::nullopt},
        {"", std::nullopt},
    };
    // The streamed text names the failing case in the test output.
    for (const auto& [text, option] : cases) EXPECT_EQ(eventsOptionFromString(text), option) << text;
}

TEST(LinuxEventPosterFactory, AutoPrefersUinputThenXTestAndAForcedChoiceIsTakenAsItIs)
{
    // One row: the requested option, the probe result as {uinputWritable, x11WithXTest}, and the
    // backend that must be chosen.
    struct Case {
        EventsOption option;
        EventBackendProbe probe;
        EventBackend backend;
    };
    // Automatic takes uinput whenever it is writable, else x11 when XTest is there, else none. A
    // forced option is returned even when the probe says it would fail, e.g. uinput with {false,
    // true} stays uinput, and sim ignores the probe entirely.
    const std::vector<Case> cases{
        {EventsOption::automatic, {true, true}, EventBackend::uinput},
        {EventsOption::automatic, {true, false}, EventBackend::uinput},
        {EventsOption::automatic, {false, true}, EventBackend::x11},
        {EventsOption::automatic, {false, false}, EventBackend::none},
        {EventsOption::uinput, {false, true}, EventBackend::uinput},
        {EventsOption::x11, {true, false}, EventBackend::x11},
        {EventsOption::sim, {true, true}, EventBackend::sim},
        {EventsOption::sim, {false, false}, EventBackend::sim},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseEventBackend(c.option, c.probe), c.backend)
            << int(c.option) << " " << c.probe.uinputWritable << c.probe.x11WithXTest;
}

TEST(LinuxEventPosterFactory, WithNeitherUinputNorADisplayTheApplicationRunsOnWithoutPosting)
{
    // Both the uinput path and the display fail here, so the probe must report {false, false}.
    EventPosterSettings settings{.uinputPath = noUinput, .displayName = noDisplay};
    EXPECT_EQ(probeEventBackends(settings), (EventBackendProbe{false, false}));
    MadeEventPoster made = makeEventPoster(EventsOption::automatic, settings);
    EXPECT_EQ(made.backend, EventBackend::none);
    // Even with no backend a poster object is returned, with empty access and not ready, so
    // callers can run on without posting; the situation is reported through the warning and
    // cannotPost.
    ASSERT_TRUE(made.poster);
    EXPECT_EQ(made.poster->access(), EventAccess{});
    EXPECT_FALSE(made.poster->isReady());
    EXPECT_EQ(made.logText, texts::cannotPost);
    EXPECT_TRUE(made.warning);
}

TEST(LinuxEventPosterFactory, AForcedBackendThatFailsSaysWhy)
{
    EventPosterSettings settings{.uinputPath = noUinput, .displayName = noDisplay};
    MadeEventPoster uinput = makeEventPoster(EventsOption::uinput, settings);
    EXPECT_EQ(uinput.backend, EventBackend::uinput);
    // A forced backend that fails still yields a poster, but one whose access is not allowed. Its
    // log text is the uinput prefix, then the path, then the system error text.
    EXPECT_FALSE(uinput.poster->access().allowed());
    EXPECT_TRUE(uinput.warning);
    EXPECT_EQ(uinput.logText, std::string(texts::uinputFailedPrefix) + noUinput + ": No such file or directory");

    MadeEventPoster x11 = makeEventPoster(EventsOption::x11, settings);
    EXPECT_EQ(x11.backend, EventBackend::x11);
    EXPECT_FALSE(x11.poster->access().allowed());
    EXPECT_TRUE(x11.warning);
    // The X11 failure text quotes the display name inside double quotes after the prefix.
    EXPECT_EQ(x11.logText, std::string(texts::x11FailedPrefix) + "cannot open display \"" + noDisplay + "\"");
}

TEST(LinuxEventPosterFactory, SimLeavesTheSimulatedPosterInPlace)
{
    // Only the uinput path is set; the display keeps whatever EventPosterSettings holds by
    // default.
    EventPosterSettings settings;
    settings.uinputPath = noUinput;
    MadeEventPoster made = makeEventPoster(EventsOption::sim, settings);
    EXPECT_EQ(made.backend, EventBackend::sim);
    // For sim the factory returns no poster and no warning; only the log text reports that posting
    // is simulated.
    EXPECT_FALSE(made.poster);
    EXPECT_FALSE(made.warning);
    EXPECT_EQ(made.logText, texts::postingSimulated);
}

TEST(LinuxEventPosterFactory, AutoTakesXTestWhenUinputIsNotWritable)
{
    // The test needs a real X server with XTest; if it did not start, its error is printed and the
    // test stops here.
    test::PrivateXServer server;
    ASSERT_TRUE(server.isRunning()) << server.error();
    ManualMainQueue queue;
    // The queue is handed over in the settings along with the server's display name; uinput still
    // fails, so only X11 can win.
    EventPosterSettings settings{.uinputPath = noUinput, .displayName = server.display(), .queue = &queue};
    EXPECT_EQ(probeEventBackends(settings), (EventBackendProbe{false, true}));
    MadeEventPoster made = makeEventPoster(EventsOption::automatic, settings);
    EXPECT_EQ(made.backend, EventBackend::x11);
    ASSERT_TRUE(made.poster);
    EXPECT_TRUE(made.poster->access().allowed());
    EXPECT_FALSE(made.warning);
    // Success is not a warning, and the log names the display in use after the X11 prefix.
    EXPECT_EQ(made.logText, std::string(texts::postingWithX11Prefix) + server.display());
    // The X11 poster is stopped explicitly before the test's locals are destroyed.
    made.poster->stop();
}

TEST(LinuxEventPosterFactory, TheSessionTypeSaysWhetherTextMayGoThroughXTest)
{
    struct Case {
        std::optional<std::string> sessionType, display, waylandDisplay;
        bool x11Session;
    };
    // XDG_SESSION_TYPE decides when it is set. When it is unset, DISPLAY alone counts as an X11
    // session, but a WAYLAND_DISPLAY beside it makes the session not X11; with nothing set the
    // answer is false.
    const std::vector<Case> cases{
        {"x11", ":0", std::nullopt, true},
        {"wayland", ":0", "wayland-0", false},
        {"tty", std::nullopt, std::nullopt, false},
        {std::nullopt, ":0", std::nullopt, true},
        {std::nullopt, ":0", "wayland-0", false},
        {std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // A fresh ScopedEnvironment each iteration, so one case's variables do not leak into the
        // next; nullopt leaves that variable unset for the case.
        test::ScopedEnvironment environment;
        environment.set("XDG_SESSION_TYPE", c.sessionType);
        environment.set("DISPLAY", c.display);
        environment.set("WAYLAND_DISPLAY", c.waylandDisplay);
        // Only the x11Session field of the settings read from the environment is checked here.
        EXPECT_EQ(eventPosterSettingsFromEnvironment(nullptr).x11Session, c.x11Session)
            << c.sessionType.value_or("-") << " " << c.display.value_or("-") << " " << c.waylandDisplay.value_or("-");
    }
}
