/*
 * Checks the configuration's JSON form. encode() gives pretty text with keys sorted everywhere and
 * raw UTF-8, and encodeLine() is the one-line form. decode() fills missing keys with defaults,
 * reports errors that start with the failing key's path, and reads micGain back as exactly the
 * float written. Fixture files pin the default file byte for byte and check that a file in a
 * different layout loads and re-encodes to equal JSON values. Helpers wrap partial documents
 * around one binding and check key order recursively with ordered_json, which keeps keys in text
 * order.
 */
#include "model/AppConfig.h"

#include "model/RemoteButtonCatalog.h"
#include "support/TempDir.h"

#include "core/Files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>

using namespace tovaro;
using nlohmann::json;

namespace {

// bindings is the one key without a default ("{}" fails with "bindings: missing"), so every
// partial document gets this single binding.
const char* oneBinding = R"([{"code":"voice","label":"v","symbol":"mic.fill","press":{"kind":"none"}}])";

std::string withBindings(const std::string& otherKeys)
{
    // withBindings("") yields {"bindings":[…]}; a nonempty key list is followed by a comma before
    // bindings.
    return "{" + otherKeys + (otherKeys.empty() ? "" : ",") + "\"bindings\":" + oneBinding + "}";
}

// True when every object in the text lists its keys in sorted order.
bool keysSortedEverywhere(const nlohmann::ordered_json& value)
{
    if (value.is_object()) {
        std::string previous;
        bool first = true;
        for (auto& [key, child] : value.items()) {
            // Requiring strictly increasing keys also rejects a key that appears twice.
            if (!first && !(previous < key)) return false;
            previous = key;
            first = false;
            if (!keysSortedEverywhere(child)) return false;
        }
    } else if (value.is_array()) {
        for (auto& child : value)
            if (!keysSortedEverywhere(child)) return false;
    }
    return true;
}

} // namespace

TEST(AppConfig, DefaultsOfTheTable)
{
    AppConfig config = AppConfig::defaultConfig();
    EXPECT_EQ(config.version, 1);
    EXPECT_TRUE(config.enabled);
    EXPECT_FALSE(config.mouseModeEnabled);
    EXPECT_EQ(config.longPressMs, 550);
    EXPECT_TRUE(config.micBridgeEnabled);
    EXPECT_TRUE(config.micAutoHandsFree);
    EXPECT_TRUE(config.micHighNibbleFirst);
    EXPECT_EQ(config.micGain, 1.8f);
    EXPECT_TRUE(config.autoSwitchDefaultInput);
    EXPECT_EQ(config.fallbackInputDeviceName, "");
    EXPECT_EQ(config.bindings, RemoteButtonCatalog::defaultBindings());
    // The plain initialiser has the same defaults, without bindings.
    AppConfig plain;
    plain.bindings = config.bindings;
    EXPECT_EQ(plain, config);
}

TEST(AppConfig, EncodedFileHasEveryKeySortedEverywherePrettyAndUnescaped)
{
    AppConfig config = AppConfig::defaultConfig();
    // A payload containing slashes lets the test check that '/' is written plain rather than as
    // "\/".
    config.bindings[11].press = MappedAction{.kind = ActionKind::openApp, .payload = "/Applications/Safari.app"};
    std::string text = config.encode();
    // Parsed as ordered_json so keys keep their order from the text; a plain json would sort them
    // and hide the order.
    auto ordered = nlohmann::ordered_json::parse(text);
    EXPECT_TRUE(keysSortedEverywhere(ordered));
    std::vector<std::string> keys;
    for (auto& [key, value] : ordered.items()) keys.push_back(key);
    EXPECT_EQ(keys,
        (std::vector<std::string>{"autoSwitchDefaultInput", "bindings", "enabled", "fallbackInputDeviceName",
            "longPressMs", "micAutoHandsFree", "micBridgeEnabled", "micGain", "micHighNibbleFirst", "mouseModeEnabled",
            "version"}));
    EXPECT_NE(text.find("\"payload\": \"/Applications/Safari.app\""), std::string::npos);
    EXPECT_EQ(text.find("\\/"), std::string::npos);
    // rfind(…, 0) == 0 checks that the text starts with this exact two-space-indented opening.
    EXPECT_EQ(
        text.rfind("{\n  \"autoSwitchDefaultInput\": true,\n  \"bindings\": [\n    {\n      \"code\": \"voice\",", 0),
        0u);
    EXPECT_NE(text.find("\"label\": \"语音键 (Assistant)\""), std::string::npos); // UTF-8, not \u escapes
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(AppConfig::decode(text), config);
    // The one-line form holds the same object.
    std::string line = config.encodeLine();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Compared as parsed values because only the layout differs between the two forms.
    EXPECT_EQ(json::parse(line), json::parse(text));
}

TEST(AppConfig, DefaultFileMatchesTheReviewedCopy)
{
    auto expected = files::read(test::sourceDir() / "tests/model/fixtures/default-mappings.json");
    ASSERT_TRUE(expected);
    EXPECT_EQ(AppConfig::defaultConfig().encode(), *expected);
}

TEST(AppConfig, MicGainIsWrittenShortAndReadsBackAsTheSameFloat)
{
    AppConfig config = AppConfig::defaultConfig();
    // The float 1.8f is written as 1.8, the shortest text that reads back to the same float, not
    // its longer double expansion 1.7999999523162842.
    EXPECT_NE(config.encode().find("\"micGain\": 1.8,"), std::string::npos);
    // Includes the smallest normal float, a subnormal, the largest finite float and a negative
    // value.
    for (float gain : {1.8f, 0.1f, 1.0f, 0.0f, 2.5f, 3.3333333f, 1e-7f, 1.17549435e-38f, 1e-45f,
             std::numeric_limits<float>::max(), -4.2f, 123456.789f}) {
        config.micGain = gain;
        auto decoded = AppConfig::decode(config.encode());
        ASSERT_TRUE(decoded) << gain;
        EXPECT_EQ(decoded->micGain, gain);
    }
    // A spread of bit patterns across the whole range.
    for (std::uint32_t bits = 0; bits < 0x7F800000u; bits += 0x00F0F0F1u) {
        float gain;
        std::memcpy(&gain, &bits, sizeof gain);
        config.micGain = gain;
        auto decoded = AppConfig::decode(config.encodeLine());
        ASSERT_TRUE(decoded) << bits;
        // memcmp compares bit patterns, so each value must come back identical, not merely equal.
        EXPECT_EQ(std::memcmp(&decoded->micGain, &gain, sizeof gain), 0) << bits;
    }
}

TEST(AppConfig, MissingKeysTakeTheirDefaultsAndUnknownKeysAreIgnored)
{
    // A null version counts as missing and takes the default; "theme" and "extra" are unknown and
    // ignored.
    auto config = AppConfig::decode(withBindings(R"("theme":"dark","version":null,"extra":{"a":[1,2]})"));
    ASSERT_TRUE(config);
    // A plain AppConfig holds the plain initialiser's defaults, against which the decoded values
    // are compared.
    AppConfig expected;
    expected.bindings = {{"voice", "v", "mic.fill", MappedAction::none()}};
    EXPECT_EQ(*config, expected);
}

TEST(AppConfig, EveryKeyIsRead)
{
    auto config = AppConfig::decode(withBindings(
        R"("version":7,"enabled":false,"mouseModeEnabled":true,"longPressMs":900,"micBridgeEnabled":false,)"
        R"("micAutoHandsFree":false,"micHighNibbleFirst":false,"micGain":3,"autoSwitchDefaultInput":false,)"
        R"("fallbackInputDeviceName":"USB Mic")"));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->version, 7); // kept as read
    EXPECT_FALSE(config->enabled);
    EXPECT_TRUE(config->mouseModeEnabled);
    EXPECT_EQ(config->longPressMs, 900);
    EXPECT_FALSE(config->micBridgeEnabled);
    EXPECT_FALSE(config->micAutoHandsFree);
    EXPECT_FALSE(config->micHighNibbleFirst);
    // An integer 3 is accepted for the float gain.
    EXPECT_EQ(config->micGain, 3.0f);
    EXPECT_FALSE(config->autoSwitchDefaultInput);
    EXPECT_EQ(config->fallbackInputDeviceName, "USB Mic");
    EXPECT_EQ(AppConfig::decode(config->encode()), config);
}

TEST(AppConfig, DecodingFailures)
{
    struct Case {
        std::string text;
        const char* error;
    };
    // Each error is matched only as a prefix. Nested paths join with a dot, as in
    // "bindings[0].press.kind", and even before a message, as in "bindings[0].expected a binding
    // object".
    const std::vector<Case> cases{
        {"", "not valid JSON"},
        {"{\"bindings\":[]", "not valid JSON"},
        {"[]", "expected a configuration object"},
        {"{}", "bindings: missing"},
        {R"({"bindings":null})", "bindings: missing"},
        {R"({"bindings":{}})", "bindings: expected an array"},
        {R"({"bindings":[1]})", "bindings[0].expected a binding object"},
        {R"({"bindings":[{"code":"a","label":"b","symbol":"c","press":{"kind":"teleport"}}]})",
            "bindings[0].press.kind: \"teleport\""},
        {withBindings(R"("enabled":"yes")"), "enabled:"},
        {withBindings(R"("mouseModeEnabled":0)"), "mouseModeEnabled:"},
        {withBindings(R"("longPressMs":550.5)"), "longPressMs:"},
        {withBindings(R"("longPressMs":"550")"), "longPressMs:"},
        {withBindings(R"("longPressMs":1e19)"), "longPressMs:"},
        {withBindings(R"("version":true)"), "version:"},
        {withBindings(R"("micGain":"1.8")"), "micGain:"},
        {withBindings(R"("micGain":1e39)"), "micGain:"},
        {withBindings(R"("fallbackInputDeviceName":5)"), "fallbackInputDeviceName:"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AppConfig::decode(c.text, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
    // The second binding fails: the path names it.
    std::string error;
    EXPECT_FALSE(AppConfig::decode(
        R"({"bindings":[{"code":"a","label":"b","symbol":"c","press":{"kind":"none"}},)"
        R"({"code":"a","label":"b","symbol":"c","press":{"kind":"none"},"longPress":{"kind":"keyCombo","keyCode":-3}}]})",
        &error));
    // The index in the path picks out the second binding even though its code matches the first.
    EXPECT_EQ(error.rfind("bindings[1].longPress.keyCode:", 0), 0u) << error;
}

TEST(AppConfig, IntegralNumbersWrittenWithFractionsAreAccepted)
{
    // 600.0 and 1e0 are whole numbers and read as integers, unlike 550.5, which fails above.
    auto config = AppConfig::decode(withBindings(R"("longPressMs":600.0,"version":1e0)"));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->longPressMs, 600);
    EXPECT_EQ(config->version, 1);
}

TEST(AppConfig, FileOfThePlatformEncoderLoads)
{
    // Written with the original encoder's layout: "key" : value and an empty array over lines.
    auto text = files::read(test::sourceDir() / "tests/model/fixtures/mappings-platform.json");
    ASSERT_TRUE(text);
    std::string error;
    auto config = AppConfig::decode(*text, &error);
    ASSERT_TRUE(config) << error;
    EXPECT_FALSE(config->autoSwitchDefaultInput);
    EXPECT_TRUE(config->mouseModeEnabled);
    EXPECT_EQ(config->longPressMs, 700);
    EXPECT_EQ(config->micGain, 2.5f);
    EXPECT_FALSE(config->micHighNibbleFirst);
    EXPECT_FALSE(config->micAutoHandsFree);
    EXPECT_EQ(config->fallbackInputDeviceName, "MacBook Pro麦克风");
    ASSERT_EQ(config->bindings.size(), 4u);
    EXPECT_EQ(config->bindings[0].press.summary(), "按住 fn 地球键");
    // An empty modifiers array decodes to an empty vector.
    EXPECT_EQ(config->bindings[1].press,
        (MappedAction{.kind = ActionKind::keyCombo, .keyCode = 36, .modifiers = std::vector<std::string>{}}));
    EXPECT_EQ(config->bindings[1].longPress->summary(), "⌘↩");
    EXPECT_EQ(config->bindings[2].press.summary(), "打开: Google Chrome");
    EXPECT_EQ(config->bindings[3].press.payload, "open ~/Downloads && say \"完成\"");
    EXPECT_TRUE(config->bindings[3].press.repeatable);
    EXPECT_FALSE(config->bindings[3].longPress);
    // Written back in our layout, it holds the same values.
    EXPECT_EQ(json::parse(config->encode()), json::parse(*text));
}
