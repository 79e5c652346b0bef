/*
 * Pins down the transcript's text format: times with three decimals, one JSON object per line
 * keyed by effect kind, a config line that round-trips through AppConfig, and the JSON that
 * postValue gives for each kind of posted event. The parameterized suite lists one expected dump
 * per event, with the literal null for pointer releases, which produce no value.
 */
#include "app/sim/Transcript.h"

#include "model/AppConfig.h"
#include "ui/SignalLogEntry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using namespace tovaro;
using namespace tovaro::sim;

namespace {

} // namespace

TEST(Transcript, TimesHaveExactlyThreeDecimals)
{
    // Times are rounded to the millisecond. 0.36 + 3 × 0.085 may land slightly off 0.615 in binary
    // but still prints 0.615, 60.0004 drops to 60.000, and negative zero prints without a sign.
    EXPECT_EQ(Transcript::formatTime(0), "0.000");
    EXPECT_EQ(Transcript::formatTime(0.1), "0.100");
    EXPECT_EQ(Transcript::formatTime(0.36 + 0.085 * 3), "0.615");
    EXPECT_EQ(Transcript::formatTime(60.0004), "60.000");
    EXPECT_EQ(Transcript::formatTime(-0.0), "0.000");
}

TEST(Transcript, WritesEachEffectAsOneLineWithOneKey)
{
    std::ostringstream out;
    Transcript transcript(out);
    transcript.post(0.1, KeyStroke{Key::enter, true, {}});
    transcript.run(0.2, "/bin/zsh", {"-lc", "say hi"});
    transcript.open(0.3, "url", "x-apple.systempreferences:com.apple.BluetoothSettings");
    transcript.row(0.4, SignalLogEntry({}, SignalChannel::btleLog, "0x0042", "R1: 03", "按下触发", "↑", false));
    transcript.status(0.5, "↓ 上方向键 (0x0042 · IOHID)");
    // The written bytes appear as upper-case hex pairs separated by spaces.
    transcript.atvvWrite(0.6, std::vector<uint8_t>{0x0a, 0x01, 0xff});
    transcript.defaultInput(0.7, "Vendrel Remote Mic");
    transcript.bridge(0.8, "stop");
    EXPECT_EQ(out.str(),
        "{\"t\":0.100,\"post\":{\"type\":\"keyDown\",\"keyCode\":36,\"flags\":256}}\n"
        "{\"t\":0.200,\"run\":{\"path\":\"/bin/zsh\",\"args\":[\"-lc\",\"say hi\"]}}\n"
        "{\"t\":0.300,\"open\":{\"kind\":\"url\",\"target\":\"x-apple.systempreferences:com.apple.BluetoothSettings\"}}"
        "\n"
        "{\"t\":0.400,\"row\":{\"channel\":\"btleLog\",\"code\":\"0x0042\",\"raw\":\"R1: 03\",\"event\":\"按下触发\","
        "\"summary\":\"↑\",\"warning\":false}}\n"
        "{\"t\":0.500,\"status\":\"↓ 上方向键 (0x0042 · IOHID)\"}\n"
        "{\"t\":0.600,\"atvvWrite\":\"0A 01 FF\"}\n"
        "{\"t\":0.700,\"defaultInput\":\"Vendrel Remote Mic\"}\n"
        "{\"t\":0.800,\"bridge\":\"stop\"}\n");
    // Each call wrote exactly one line.
    EXPECT_EQ(transcript.linesWritten(), 8u);
}

TEST(Transcript, ConfigIsTheSavedObject)
{
    std::ostringstream out;
    Transcript transcript(out);
    AppConfig config = AppConfig::defaultConfig();
    config.longPressMs = 100;
    transcript.config(1, config);
    std::string line = out.str();
    // Time 1 is written as 1.000, and the config key follows it directly.
    ASSERT_EQ(line.rfind("{\"t\":1.000,\"config\":", 0), 0u);
    auto json = nlohmann::json::parse(line);
    // Parsing the written object back must give an equal AppConfig.
    EXPECT_EQ(AppConfig::fromJSON(json["config"]), config);
}

// Pairs an event with the exact text that postValue's dump must produce.
struct PostCase {
    PostedEvent event;
    const char* json; // "null" for a half that is left out
};

class TranscriptPost : public testing::TestWithParam<PostCase> { };

TEST_P(TranscriptPost, DescribesTheEvent)
{
    // Compares dumped text, so key order and number formatting are checked as well as the values.
    EXPECT_EQ(Transcript::postValue(GetParam().event).dump(), GetParam().json);
}

PointerEvent pointer(PointerEvent::Kind kind, double x, double y)
{
    return PointerEvent{kind, {x, y}, 1};
}

using P = PointerEvent::Kind;

// Coordinates are rounded to three decimals, so 505.123456 gives 505.123 and 499.9999 gives 500.0.
// Only presses become clicks. Typed text reports its UTF-16 length: two characters plus one emoji
// that takes two units give 4. Scroll lines pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Events, TranscriptPost,
    testing::Values(PostCase{KeyStroke{Key::escape, false, {}}, R"({"type":"keyUp","keyCode":53,"flags":256})"},
        // A modifier change: the flags word has the modifier's bit and its key's.
        PostCase{KeyStroke{Key::fn, true, {Key::fn}, true}, R"({"type":"flagsChanged","keyCode":63,"flags":8388864})"},
        PostCase{KeyStroke{Key::leftMeta, false, {}, true}, R"({"type":"flagsChanged","keyCode":55,"flags":256})"},
        // A modifier key pressed as a key of its own is a key-down.
        PostCase{KeyStroke{Key::leftMeta, true, {}}, R"({"type":"keyDown","keyCode":55,"flags":256})"},
        // Every side of every modifier.
        PostCase{KeyStroke{Key::c, true,
                     {Key::leftMeta, Key::rightMeta, Key::leftShift, Key::rightShift, Key::leftAlt, Key::rightAlt,
                         Key::leftControl, Key::rightControl}},
            R"({"type":"keyDown","keyCode":8,"flags":1974655})"},
        PostCase{
            KeyStroke{Key::printScreen, true, {Key::rightAlt}}, R"({"type":"keyDown","keyCode":105,"flags":524608})"},
        PostCase{TypedText{u"你好😀", {Key::leftShift}}, R"({"type":"text","utf16":4,"text":"你好😀"})"},
        PostCase{MediaKeyStroke{MediaKey::playPause, true}, R"({"type":"media","nx":16,"down":true})"},
        PostCase{MediaKeyStroke{MediaKey::volumeUp, false}, R"({"type":"media","nx":0,"down":false})"},
        PostCase{MediaKeyStroke{MediaKey::mute, true}, R"({"type":"media","nx":7,"down":true})"},
        PostCase{MediaKeyStroke{MediaKey::previousTrack, true}, R"({"type":"media","nx":18,"down":true})"},
        PostCase{pointer(P::move, 505.123456, 499.9999), R"({"type":"mouseMove","x":505.123,"y":500.0})"},
        PostCase{pointer(P::leftDown, 1, 2), R"({"type":"click","button":"left"})"},
        PostCase{pointer(P::leftUp, 1, 2), "null"},
        PostCase{pointer(P::rightDown, 1, 2), R"({"type":"click","button":"right"})"},
        PostCase{pointer(P::rightUp, 1, 2), "null"}, PostCase{ScrollEvent{-4}, R"({"type":"scroll","lines":-4})"}));
