/*
 * Checks Scenario::parse, which reads a JSON-lines scenario into timed events, and
 * applyConfigChange. Each line is one object with a time t and exactly one event key. Blank lines
 * are skipped but still counted, so errors and events carry the right line numbers. Times may
 * repeat but not go back, and nothing may follow an end event; without one, the scenario ends at
 * the last event's time. A bad line throws ScenarioError with its line number and a message
 * starting 'line N: '.
 */
#include "app/sim/Scenario.h"

#include "model/AppConfig.h"

#include <gtest/gtest.h>

#include <string>

using namespace tovaro;
using namespace tovaro::sim;

TEST(Scenario, ReadsEveryEventKind)
{
    Scenario scenario = Scenario::parse(
        R"({"t":0,"remote":{"name":"Remote","versionNumber":283,"physicalUUID":"ab-1","battery":80,"atvv":"v0.4"}}
{"t":0.1,"hid":{"reportId":1,"bytes":"03"}}
{"t":0.1,"hid":{"reportId":2,"bytes":"e9 00"}}

{"t":0.2,"logLine":"Updated input report for ID #1: <00>"}
{"t":1,"atvvCtl":"04 01 02 07"}
{"t":1,"atvvAudio":"0102"}
{"t":2,"ble":"poweredOff"}
{"t":3,"recording":true}
{"t":4,"ui":"toggleManualMic"}
{"t":4.5,"ui":"applyBatchProfile:voxley-ptt"}
{"t":5,"config":{"longPressMs":100}}
{"t":6,"remote":null}
{"t":9,"end":true}
)");
    ASSERT_EQ(scenario.events.size(), 13u);
    RemoteAttach attach;
    attach.name = "Remote";
    attach.versionNumber = 283;
    attach.physicalUUID = "ab-1";
    attach.battery = 80;
    // The atvv value 'v0.4' is read into the flag atvvV04.
    attach.atvvV04 = true;
    EXPECT_EQ(scenario.events[0], (ScenarioEvent{0, 1, attach}));
    // Report bytes are written in hex, with or without spaces between pairs, as the first two hid
    // lines show.
    EXPECT_EQ(scenario.events[1], (ScenarioEvent{0.1, 2, HidReport{1, {0x03}}}));
    EXPECT_EQ(scenario.events[2].action, ScenarioAction(HidReport{2, {0xE9, 0x00}}));
    EXPECT_EQ(scenario.events[3], (ScenarioEvent{0.2, 5, LogLine{"Updated input report for ID #1: <00>"}}));
    // atvvCtl and atvvAudio lines both become an AtvvNotification, told apart by the
    // characteristic it names.
    EXPECT_EQ(scenario.events[4].action,
        ScenarioAction(AtvvNotification{AtvvNotification::Characteristic::control, {0x04, 0x01, 0x02, 0x07}}));
    EXPECT_EQ(scenario.events[5].action,
        ScenarioAction(AtvvNotification{AtvvNotification::Characteristic::audio, {0x01, 0x02}}));
    EXPECT_EQ(scenario.events[6].action, ScenarioAction(BluetoothState{"poweredOff"}));
    EXPECT_EQ(scenario.events[7].action, ScenarioAction(Recording{true}));
    // A ui value with no colon has no argument at all, a nullopt.
    EXPECT_EQ(scenario.events[8].action, ScenarioAction(UiCall{"toggleManualMic", std::nullopt}));
    EXPECT_EQ(scenario.events[9].action, ScenarioAction(UiCall{"applyBatchProfile", "voxley-ptt"}));
    EXPECT_EQ(scenario.events[10].action, ScenarioAction(ConfigChange{nlohmann::json{{"longPressMs", 100}}}));
    // remote null is read as a detach, not as an attach without properties.
    EXPECT_EQ(scenario.events[11].action, ScenarioAction(RemoteDetach{}));
    EXPECT_EQ(scenario.events[12].action, ScenarioAction(End{}));
    EXPECT_TRUE(scenario.hasEndEvent);
    // endTime comes from the end event's time, here 9.
    EXPECT_DOUBLE_EQ(scenario.endTime, 9);
}

TEST(Scenario, ReadsTheRemotesBluetoothLink)
{
    Scenario scenario = Scenario::parse(
        R"({"t":0,"link":{"name":"Living room","address":"F4:F5:D8:00:00:01","versionNumber":272,"battery":15}}
{"t":1,"link":{}}
{"t":2,"link":null}
)");
    ASSERT_EQ(scenario.events.size(), 3u);
    EXPECT_EQ(scenario.events[0].action,
        ScenarioAction(BluetoothLink{true, "Living room", "F4:F5:D8:00:00:01", int64_t{272}, int64_t{15}}));
    EXPECT_EQ(scenario.events[1].action,
        ScenarioAction(BluetoothLink{true, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    // An empty link object is a link with its first field true and every property unknown, while
    // null gives a default-constructed BluetoothLink.
    EXPECT_EQ(scenario.events[2].action, ScenarioAction(BluetoothLink{}));
}

TEST(Scenario, WithoutEndEventEndsAtTheLastEvent)
{
    // CRLF line ends are accepted and the last line needs no newline; with no end event, endTime
    // is the last event's t, 2.5.
    Scenario scenario = Scenario::parse("{\"t\":0,\"ui\":\"restartMonitors\"}\r\n{\"t\":2.5,\"recording\":false}");
    EXPECT_FALSE(scenario.hasEndEvent);
    EXPECT_DOUBLE_EQ(scenario.endTime, 2.5);
    EXPECT_EQ(scenario.events.size(), 2u);
}

TEST(Scenario, UiCallbacksWithArguments)
{
    Scenario scenario = Scenario::parse(R"({"t":0,"ui":"testAction:{\"kind\":\"keyCombo\",\"keyCode\":36}"}
{"t":0,"ui":"openPage:settings,permissions"}
{"t":0,"ui":"appearanceChanged:dark"}
{"t":0,"ui":"appearanceChanged:"}
)");
    // The argument is everything after the first colon, so a JSON argument with colons of its own
    // stays whole.
    EXPECT_EQ(scenario.events[0].action, ScenarioAction(UiCall{"testAction", R"({"kind":"keyCombo","keyCode":36})"}));
    EXPECT_EQ(scenario.events[1].action, ScenarioAction(UiCall{"openPage", "settings,permissions"}));
    // A trailing colon gives an empty argument, which differs from the nullopt given when there is
    // no colon.
    EXPECT_EQ(scenario.events[3].action, ScenarioAction(UiCall{"appearanceChanged", ""}));
}

struct BadLine {
    const char* text;
    const char* message; // a part of the error message
};

class ScenarioBadLine : public testing::TestWithParam<BadLine> { };

TEST_P(ScenarioBadLine, IsRejectedWithItsLineNumber)
{
    std::string text = "{\"t\":0,\"ui\":\"restartMonitors\"}\n\n" + std::string(GetParam().text) + "\n";
    try {
        Scenario::parse(text);
        FAIL() << "accepted: " << GetParam().text;
    } catch (const ScenarioError& error) {
        EXPECT_EQ(error.line(), 3);
        std::string message = error.what();
        EXPECT_EQ(message.rfind("line 3: ", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
    }
}

// Messages are matched as substrings, so each case gives only the telling part; e.g. '031' fails
// as not hexadecimal because three digits do not make whole bytes, and reportId 300 lies outside
// 0...255.
INSTANTIATE_TEST_SUITE_P(Lines, ScenarioBadLine,
    testing::Values(BadLine{"{\"t\":1,", "not a JSON object"}, BadLine{"[1,2]", "not a JSON object"},
        BadLine{"{\"hid\":{\"reportId\":1,\"bytes\":\"03\"}}", "\"t\" is missing"},
        BadLine{"{\"t\":\"1\",\"end\":true}", "\"t\" must be a number"},
        BadLine{"{\"t\":-1,\"end\":true}", "non-negative"}, BadLine{"{\"t\":1}", "exactly one event key"},
        BadLine{"{\"t\":1,\"end\":true,\"recording\":true}", "exactly one event key"},
        BadLine{"{\"t\":1,\"jump\":true}", "unknown event 'jump'"},
        BadLine{"{\"t\":1,\"hid\":{\"reportId\":1,\"bytes\":\"0g\"}}", "not hexadecimal"},
        BadLine{"{\"t\":1,\"hid\":{\"reportId\":1,\"bytes\":\"031\"}}", "not hexadecimal"},
        BadLine{"{\"t\":1,\"hid\":{\"bytes\":\"03\"}}", "reportId"},
        BadLine{"{\"t\":1,\"hid\":{\"reportId\":300,\"bytes\":\"03\"}}", "0...255"},
        BadLine{"{\"t\":1,\"remote\":{\"colour\":\"red\"}}", "unknown property 'colour'"},
        BadLine{"{\"t\":1,\"remote\":{\"versionNumber\":\"0x011B\"}}", "versionNumber must be an integer"},
        BadLine{"{\"t\":1,\"remote\":{\"atvv\":\"v2\"}}", "remote.atvv"},
        BadLine{"{\"t\":1,\"remote\":{\"battery\":101}}", "battery"},
        BadLine{"{\"t\":1,\"link\":{\"firmware\":\"1.0\"}}", "link has an unknown property 'firmware'"},
        BadLine{"{\"t\":1,\"link\":{\"name\":3}}", "link.name must be a string"},
        BadLine{"{\"t\":1,\"link\":{\"battery\":-1}}", "link.battery must lie in 0...100"},
        BadLine{"{\"t\":1,\"link\":true}", "link must be"},
        BadLine{"{\"t\":1,\"logLine\":3}", "logLine must be a string"},
        BadLine{"{\"t\":1,\"ble\":\"sleepy\"}", "ble must be"},
        BadLine{"{\"t\":1,\"recording\":\"yes\"}", "recording must be"},
        BadLine{"{\"t\":1,\"ui\":\"flyAway\"}", "unknown ui callback 'flyAway'"},
        BadLine{"{\"t\":1,\"ui\":\"resetDefaults:now\"}", "takes no argument"},
        BadLine{"{\"t\":1,\"ui\":\"applyBatchProfile\"}", "needs an argument"},
        BadLine{"{\"t\":1,\"ui\":\"applyBatchProfile:gaming\"}", "unknown batch profile"},
        BadLine{"{\"t\":1,\"ui\":\"testAction:{\\\"kind\\\":\\\"fly\\\"}\"}", "testAction"},
        BadLine{"{\"t\":1,\"ui\":\"openPage:kitchen\"}", "openPage"},
        BadLine{"{\"t\":1,\"config\":{\"longPressMs\":\"long\"}}", "config does not decode"},
        BadLine{"{\"t\":1,\"config\":[]}", "config must be"}, BadLine{"{\"t\":1,\"end\":false}", "end must be true"}));

TEST(Scenario, TimeMustNotGoBack)
{
    try {
        Scenario::parse(
            "{\"t\":1,\"recording\":true}\n{\"t\":1,\"recording\":false}\n{\"t\":0.5,\"recording\":true}\n");
        FAIL();
    } catch (const ScenarioError& error) {
        EXPECT_EQ(error.line(), 3);
        EXPECT_NE(std::string(error.what()).find("back in time"), std::string::npos);
    }
}

TEST(Scenario, NothingMayFollowTheEnd)
{
    try {
        // Even a later time fails after the end event, on the line that follows it.
        Scenario::parse("{\"t\":1,\"end\":true}\n{\"t\":2,\"recording\":true}\n");
        FAIL();
    } catch (const ScenarioError& error) {
        EXPECT_EQ(error.line(), 2);
    }
}

TEST(Scenario, ConfigChangeReplacesKeysAndRebindsButtonsByCode)
{
    AppConfig current = AppConfig::defaultConfig();
    // Bindings in the patch are matched by code: a known code replaces that binding, and an
    // unknown one is appended.
    nlohmann::json patch = nlohmann::json::parse(R"({"longPressMs":100,"bindings":[
        {"code":"0x0077","label":"YouTube 键","symbol":"play.rectangle","press":{"kind":"modifierHold","modifier":"rightOption"}},
        {"code":"0x00AB","label":"新键","symbol":"button.programmable","press":{"kind":"none"}}]})");
    auto changed = applyConfigChange(current, patch);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->longPressMs, 100);
    // One new code adds one binding, while the other replaces an existing one.
    ASSERT_EQ(changed->bindings.size(), current.bindings.size() + 1);
    // The replaced binding keeps its place at index 11, and the binding after it stays as it was.
    EXPECT_EQ(changed->bindings[11].code, "0x0077");
    EXPECT_EQ(changed->bindings[11].press.kind, ActionKind::modifierHold);
    EXPECT_EQ(changed->bindings[12], current.bindings[12]);
    EXPECT_EQ(changed->bindings.back().code, "0x00AB");

    std::string error;
    // A value of the wrong type makes the change fail, and the error text written through the
    // pointer names the key.
    EXPECT_FALSE(applyConfigChange(current, nlohmann::json{{"enabled", "yes"}}, &error));
    EXPECT_NE(error.find("enabled"), std::string::npos) << error;
}
