/*
 * Tests that a RealTimeScenarioPlayer plays a parsed scenario on the harness queue's clock. Each
 * event fires when the queue reaches the start origin plus the event's time. Events of the user's
 * side are only counted, a late start plays missed events at once, and stop ends playback. The
 * fixture launches the harness, attaches the ScenarioPlayer to its delegate and counts end
 * callbacks and manual-mic toggles.
 */
#include "app/run/RealTimeScenarioPlayer.h"

#include "app/sim/ScenarioPlayer.h"
#include "app/support/AppHarness.h"
#include "model/AppConfig.h"

#include <gtest/gtest.h>

using namespace tovaro;
using namespace tovaro::run;

namespace {

// A remote that presses up at 0.5 s and lets go at 0.6 s, a configuration change and a view
// callback of the user in between, the end at 1.0 s.
constexpr const char* scenarioText = R"({"t":0,"remote":{"name":"Chromecast Remote","versionNumber":272}}
{"t":0.5,"hid":{"reportId":1,"bytes":"03"}}
{"t":0.55,"config":{"longPressMs":900}}
{"t":0.58,"ui":"toggleManualMic"}
{"t":0.6,"hid":{"reportId":1,"bytes":"00"}}
{"t":1.0,"end":true}
)";

struct PlayerFixture : testing::Test {
    test::AppHarness app;
    // Declared after app so that app, whose queue it is built from, is constructed first.
    sim::ScenarioPlayer player{app.queue, app};
    int ends = 0;
    int manualMicToggles = 0;

    // Launches the app before attaching the delegate and the toggle counter, so the view model
    // exists when its callback is replaced.
    std::unique_ptr<RealTimeScenarioPlayer> make(const char* text = scenarioText)
    {
        app.launch();
        player.setDelegate(app.delegate.get());
        app.vm().onToggleManualMic = [this] { ++manualMicToggles; };
        auto playback = std::make_unique<RealTimeScenarioPlayer>(app.queue, player, sim::Scenario::parse(text));
        playback->onEnd = [this] { ++ends; };
        return playback;
    }
    // Walks the log from its back; the expectations below list press before release, so this
    // yields rows in the order they happened.
    std::vector<std::string> iohidRows()
    {
        std::vector<std::string> out;
        for (auto it = app.vm().logs->rbegin(); it != app.vm().logs->rend(); ++it)
            if (it->channel == SignalChannel::iohid) out.push_back(it->code + " " + it->event);
        return out;
    }
    // Detaches the delegate in the destructor body, which runs before any member is destroyed.
    ~PlayerFixture() override { player.setDelegate(nullptr); }
};

} // namespace

TEST_F(PlayerFixture, DeviceEventsArriveWhenTheClockReachesTheirTimeFromTheOrigin)
{
    auto playback = make();
    app.queue.advanceTo(10);
    // Origin 10: the press at 0.5 falls due at queue time 10.5 and the end at 11.
    playback->start(10);
    app.queue.runPending();
    EXPECT_TRUE(app.vm().deviceInfo->connected);
    app.queue.advanceTo(10.499);
    EXPECT_TRUE(iohidRows().empty());
    app.queue.advanceTo(10.5);
    EXPECT_EQ(iohidRows(), (std::vector<std::string>{"0x0042 按下触发"}));
    app.queue.advanceTo(10.6);
    EXPECT_EQ(iohidRows(), (std::vector<std::string>{"0x0042 按下触发", "0x0042 松开"}));
    EXPECT_EQ(ends, 0);
    app.queue.advanceTo(10.999);
    EXPECT_EQ(ends, 0);
    app.queue.advanceTo(11);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(playback->hasEnded());
}

TEST_F(PlayerFixture, TheUsersEventsAreCountedAndLeftToThePerson)
{
    auto playback = make();
    const int longPress = app.vm().config->longPressMs;
    // The config line and the ui line are the two events of the user's side.
    EXPECT_EQ(playback->userEventCount(), 2u);
    playback->start(0);
    app.queue.advanceTo(2);
    EXPECT_EQ(app.vm().config->longPressMs, longPress);
    EXPECT_EQ(manualMicToggles, 0);
    EXPECT_EQ(ends, 1);
}

TEST_F(PlayerFixture, ALateStartPlaysTheMissedEventsAtOnceInTheirOrder)
{
    auto playback = make();
    app.queue.advanceTo(5);
    // Origin 4.3 puts the clock 0.7 s in, so both hid events are already due; the end at 1.0 falls
    // due at 5.3.
    playback->start(5 - 0.7);
    app.queue.runPending();
    EXPECT_EQ(iohidRows(), (std::vector<std::string>{"0x0042 按下触发", "0x0042 松开"}));
    EXPECT_EQ(ends, 0);
    app.queue.advanceTo(5.3);
    EXPECT_EQ(ends, 1);
}

TEST_F(PlayerFixture, StoppingPlaysNothingMoreAndAScenarioWithoutEndNeverEnds)
{
    auto stopped = make();
    stopped->start(0);
    app.queue.advanceTo(0.55);
    // At 0.55 only the press at 0.5 has played; the release at 0.6 never does.
    stopped->stop();
    app.queue.advanceTo(5);
    EXPECT_EQ(iohidRows(), (std::vector<std::string>{"0x0042 按下触发"}));
    EXPECT_EQ(ends, 0);

    sim::ScenarioPlayer other{app.queue, app};
    // This scenario has no end line, so no end is ever signalled.
    RealTimeScenarioPlayer endless(app.queue, other, sim::Scenario::parse(R"({"t":0.1,"ble":"poweredOff"})"));
    endless.onEnd = [this] { ++ends; };
    endless.start(app.queue.now());
    app.queue.advance(100);
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(endless.hasEnded());
}
