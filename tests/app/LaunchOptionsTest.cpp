/*
 * Tests LaunchOptions::parse, which turns launch arguments into an optional settings request, an
 * appearance, a dropdown name and some flags. It then checks how AppDelegate acts on them through
 * a harness whose queue advances a manual clock. Windows appear as recorded WindowRequests after
 * fixed delays: the settings window at 0.15 s, then the popover at 0.35 s without activating the
 * app. handleReopen applies a later start's switches the same way, counting from the reopen. With
 * no usable switch it shows the popover at once, and it does nothing before launch or after
 * termination.
 */
#include "app/LaunchOptions.h"

#include "app/AppDelegate.h"
#include "support/AppHarness.h"

#include <gtest/gtest.h>

using namespace tovaro;
using Settings = LaunchOptions::SettingsRequest;

namespace {

TEST(LaunchOptions, SwitchesAndTheWindowTheyAskFor)
{
    // settings is nullopt when the arguments ask for no window at all.
    struct Case {
        std::vector<std::string> arguments;
        std::optional<Settings> settings;
    };
    // Page and section names match regardless of case ("SETTINGS", "Permissions"), and the order
    // of the switches does not matter. Values that are not recognised are dropped rather than
    // treated as errors.
    const std::vector<Case> cases{
        {{}, std::nullopt},
        {{"--page", "diagnostics", "--section", "audio"},
            Settings{RemoteBarPage::diagnostics, RemoteSettingsSection::audio}},
        {{"--section", "Permissions", "--page", "SETTINGS"},
            Settings{RemoteBarPage::settings, RemoteSettingsSection::permissions}},
        // An unknown page is ignored; --open-settings applies.
        {{"--page", "nowhere", "--open-settings"}, Settings{RemoteBarPage::settings, std::nullopt}},
        // A value switch in last position is ignored.
        {{"--open-settings", "--section"}, Settings{RemoteBarPage::settings, std::nullopt}},
        {{"--open-settings", "--section", "bogus"}, Settings{RemoteBarPage::settings, std::nullopt}},
        {{"--open-settings", "--section", "general"},
            Settings{RemoteBarPage::settings, RemoteSettingsSection::general}},
        // The keymap comes before the settings page, a valid page before both.
        {{"--open-settings", "--open-keymap", "--section", "audio"}, Settings{RemoteBarPage::overview, std::nullopt}},
        {{"--open-keymap", "--page", "mappings"}, Settings{RemoteBarPage::mappings, std::nullopt}},
        // The first occurrence counts.
        {{"--page", "mappings", "--page", "diagnostics"}, Settings{RemoteBarPage::mappings, std::nullopt}},
        {{"--page"}, std::nullopt},
        {{"--open-popover"}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string joined;
        // All cases run in one test, so the joined arguments label each case in failure output
        // through SCOPED_TRACE.
        for (const auto& a : c.arguments) joined += a + " ";
        SCOPED_TRACE(joined);
        // The whole optional is compared, so page and section must both match, and so must the
        // presence of a request.
        EXPECT_EQ(LaunchOptions::parse(c.arguments).settingsRequest(), c.settings);
    }
}

TEST(LaunchOptions, AppearanceAndDropdownValuesAreLowerCased)
{
    struct Case {
        std::vector<std::string> arguments;
        // nullopt means no appearance override. "system", an unknown word and a bare --appearance
        // all give none. Of two occurrences the first wins, as with --page.
        std::optional<VeltaAppearanceMode> appearance;
    };
    const std::vector<Case> cases{
        {{"--appearance", "DARK"}, VeltaAppearanceMode::dark},
        {{"--appearance", "Light"}, VeltaAppearanceMode::light},
        {{"--appearance", "system"}, std::nullopt},
        {{"--appearance", "dim"}, std::nullopt},
        {{"--appearance"}, std::nullopt},
        {{"--appearance", "dark", "--appearance", "light"}, VeltaAppearanceMode::dark},
    };
    for (const Case& c : cases) EXPECT_EQ(LaunchOptions::parse(c.arguments).appearance, c.appearance);

    // The dropdown value comes back lower-cased as "schemes". --no-activate and --open-popover are
    // plain flags, so they take no value from the next argument.
    const auto options = LaunchOptions::parse({"--open-dropdown", "Schemes", "--no-activate", "--open-popover"});
    EXPECT_EQ(options.openDropdown, "schemes");
    EXPECT_TRUE(options.noActivate);
    EXPECT_TRUE(options.openPopover);
    // A trailing --open-dropdown has no value, so openDropdown stays empty.
    EXPECT_FALSE(LaunchOptions::parse({"--open-dropdown"}).openDropdown);
}

// --- What the delegate does with them ------------------------------------------------------------

using Kind = WindowRequest::Kind;

TEST(LaunchSwitches, PageAndSectionOpenTheSettingsWindowAfterADelay)
{
    test::AppHarness h;
    AppDelegate& app = h.launch({"--page", "diagnostics", "--section", "audio"});
    // The section is set to general before the timer fires. The later expectation of audio shows
    // the launch switch is written into the view model when the window opens, not at launch.
    app.vm()->settingsSection.set(RemoteSettingsSection::general);
    // At 0.14 s nothing has been requested, and by 0.16 s exactly one request exists. This
    // brackets the 0.15 s delay that request.time confirms.
    h.queue.advance(0.14);
    EXPECT_TRUE(app.windowHost().requests().empty());
    h.queue.advance(0.02);
    ASSERT_EQ(app.windowHost().requests().size(), 1u);
    const WindowRequest request = app.windowHost().requests()[0];
    EXPECT_EQ(request.kind, Kind::settingsWindow);
    EXPECT_EQ(request.page, RemoteBarPage::diagnostics);
    EXPECT_EQ(request.section, RemoteSettingsSection::audio);
    // activateApp is true unless --no-activate was given, as the next test shows.
    EXPECT_TRUE(request.activateApp);
    EXPECT_DOUBLE_EQ(request.time, 0.15);
    EXPECT_EQ(app.vm()->activePage.get(), RemoteBarPage::diagnostics);
    EXPECT_EQ(app.vm()->settingsSection.get(), RemoteSettingsSection::audio);
}

TEST(LaunchSwitches, NoActivateBringsTheWindowForwardWithoutActivation)
{
    test::AppHarness h;
    AppDelegate& app = h.launch({"--no-activate", "--page", "diagnostics"});
    h.queue.advance(0.2);
    ASSERT_EQ(app.windowHost().requests().size(), 1u);
    EXPECT_FALSE(app.windowHost().requests()[0].activateApp);
}

TEST(LaunchSwitches, UnknownPageFallsBackToSettingsAndTrailingSectionIsIgnored)
{
    test::AppHarness h;
    // "nowhere"-style pages are ignored and --open-settings supplies the settings page. The
    // value-less --section in last position leaves the section unset.
    AppDelegate& app = h.launch({"--page", "elsewhere", "--open-settings", "--section"});
    h.queue.advance(0.2);
    ASSERT_EQ(app.windowHost().requests().size(), 1u);
    EXPECT_EQ(app.windowHost().requests()[0].page, RemoteBarPage::settings);
    EXPECT_EQ(app.windowHost().requests()[0].section, std::nullopt);
    EXPECT_EQ(app.vm()->activePage.get(), RemoteBarPage::settings);
}

TEST(LaunchSwitches, DarkInCapitalsAppliesBeforeAnyWindowOpens)
{
    test::AppHarness h;
    AppDelegate& app = h.launch({"--appearance", "DARK", "--open-settings"});
    // The appearance is applied during launch itself: no queue advance is needed, and no window
    // has been requested yet.
    EXPECT_EQ(app.vm()->appearanceMode.get(), VeltaAppearanceMode::dark);
    EXPECT_EQ(app.windowHost().appliedAppearance(), VeltaAppearanceMode::dark);
    EXPECT_TRUE(app.windowHost().requests().empty());
}

TEST(LaunchSwitches, SettingsAtAHundredFiftyMillisecondsThenPopoverWithoutActivation)
{
    test::AppHarness h;
    AppDelegate& app = h.launch({"--open-popover", "--open-settings"});
    // Advancing one second covers both delays. Requests are recorded in time order, so the
    // settings window comes first.
    h.queue.advance(1);
    const auto& requests = app.windowHost().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, Kind::settingsWindow);
    EXPECT_DOUBLE_EQ(requests[0].time, 0.15);
    EXPECT_TRUE(requests[0].activateApp);
    EXPECT_EQ(requests[1].kind, Kind::popover);
    EXPECT_DOUBLE_EQ(requests[1].time, 0.35);
    EXPECT_FALSE(requests[1].activateApp);
    // --open-popover opens the popover only; it does not set debugOpenDropdown.
    EXPECT_EQ(app.vm()->debugOpenDropdown.get(), std::nullopt);
}

TEST(LaunchSwitches, KeymapOpensTheOverviewAndDropdownIsStored)
{
    test::AppHarness h;
    AppDelegate& app = h.launch({"--open-keymap", "--open-dropdown", "MORE"});
    // The dropdown name is stored lower-cased during launch, before any timer runs.
    EXPECT_EQ(app.vm()->debugOpenDropdown.get(), "more");
    h.queue.advance(0.2);
    ASSERT_EQ(app.windowHost().requests().size(), 1u);
    // --open-keymap opens on the overview page rather than the settings page.
    EXPECT_EQ(app.windowHost().requests()[0].page, RemoteBarPage::overview);
}

} // namespace

// --- A later start while the application runs ----------------------------------------------------

TEST(Reopen, TheSwitchesOfALaterStartApplyAsAtLaunchAndTheLaunchsOwnStayAsTheyWere)
{
    test::AppHarness h;
    AppDelegate& app = h.launch({"--open-keymap"});
    h.queue.advance(1);
    const std::size_t before = app.windowHost().requests().size();
    // The delays of the reopen's switches count from this moment, as the request times below show.
    const double reopenedAt = h.queue.now();

    app.handleReopen({"--appearance", "dark", "--page", "diagnostics", "--section", "audio", "--open-popover"});
    EXPECT_EQ(app.windowHost().appliedAppearance(), VeltaAppearanceMode::dark);
    // The appearance from the reopen applies at once, while its windows wait for the queue like
    // those at launch.
    EXPECT_EQ(app.windowHost().requests().size(), before);
    h.queue.advance(1);
    const auto& requests = app.windowHost().requests();
    ASSERT_EQ(requests.size(), before + 2);
    EXPECT_EQ(requests[before].kind, Kind::settingsWindow);
    EXPECT_EQ(requests[before].page, RemoteBarPage::diagnostics);
    EXPECT_EQ(requests[before].section, RemoteSettingsSection::audio);
    EXPECT_TRUE(requests[before].activateApp);
    EXPECT_DOUBLE_EQ(requests[before].time, reopenedAt + AppDelegate::switchWindowDelay);
    EXPECT_EQ(requests[before + 1].kind, Kind::popover);
    EXPECT_DOUBLE_EQ(requests[before + 1].time, reopenedAt + AppDelegate::switchPopoverDelay);
    // The stored launch options still equal the original parse: a reopen's switches are acted on
    // but not kept.
    EXPECT_EQ(app.launchOptions(), LaunchOptions::parse({"--open-keymap"}));
}

TEST(Reopen, WithoutSwitchesItIsASecondClickOnTheIconAndShowsThePopover)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {{"nothing", {}}, {"only names the switches do not know", {"--page", "nowhere", "--appearance"}}};
    for (const Case& c : cases) {
        test::AppHarness h;
        AppDelegate& app = h.launch();
        h.queue.advance(1);
        const std::size_t before = app.windowHost().requests().size();
        app.handleReopen(c.arguments);
        const auto& requests = app.windowHost().requests();
        // Exactly one popover request is added without advancing the queue. Unlike the
        // --open-popover switch, it activates the app.
        ASSERT_EQ(requests.size(), before + 1) << c.name;
        EXPECT_EQ(requests[before].kind, Kind::popover) << c.name;
        EXPECT_TRUE(requests[before].activateApp) << c.name;
    }
}

TEST(Reopen, NothingHappensBeforeLaunchOrAfterTheEnd)
{
    test::AppHarness h;
    AppDelegate& app = h.make();
    // This reopen comes before applicationDidFinishLaunching and is dropped, not held. The launch
    // that follows has no switches, yet no request appears after a second.
    app.handleReopen({"--open-settings"});
    app.applicationDidFinishLaunching();
    h.queue.advance(1);
    EXPECT_TRUE(app.windowHost().requests().empty());
    app.applicationWillTerminate();
    // After termination both a reopen with switches and a bare one, which would otherwise show the
    // popover at once, are ignored.
    app.handleReopen({"--open-settings"});
    app.handleReopen({});
    h.queue.advance(1);
    EXPECT_TRUE(app.windowHost().requests().empty());
}
