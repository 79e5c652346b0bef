/*
 * Checks a button binding's conversion to and from JSON objects. code, label, symbol and press are
 * required, and null counts as missing. longPress is optional: it is left out when absent and read
 * as absent when null. Errors start with the failing key's path, nested actions adding their key
 * as a prefix. powerButton supplies a binding with both actions for the round-trip and equality
 * checks.
 */
#include "model/ButtonBinding.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tovaro;
using nlohmann::json;

namespace {

ButtonBinding powerButton()
{
    return {"0x019E", "电源键", "power.circle", {.kind = ActionKind::media, .mediaKey = "play_pause"},
        MappedAction{.kind = ActionKind::system, .systemAction = "lockScreen"}};
}

} // namespace

TEST(ButtonBindingJSON, WithoutLongPressTheKeyIsLeftOutBothWays)
{
    const char* text = R"({"code":"0x0042","label":"上方向键","symbol":"chevron.up.circle",
        "press":{"kind":"keyCombo","keyCode":126,"modifiers":[],"repeatable":true}})";
    auto binding = ButtonBinding::fromJSON(json::parse(text));
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->code, "0x0042");
    EXPECT_EQ(binding->label, "上方向键");
    EXPECT_EQ(binding->symbol, "chevron.up.circle");
    EXPECT_EQ(binding->press,
        (MappedAction{.kind = ActionKind::keyCombo,
            .keyCode = 126,
            .modifiers = std::vector<std::string>{},
            .repeatable = true}));
    EXPECT_FALSE(binding->longPress);
    json written = binding->toJSON();
    EXPECT_FALSE(written.contains("longPress"));
    // The written object equals the input, so every key read, including empty modifiers and
    // repeatable true, is written back.
    EXPECT_EQ(written, json::parse(text));
}

TEST(ButtonBindingJSON, LongPressRoundTrips)
{
    ButtonBinding binding = powerButton();
    json encoded = binding.toJSON();
    // nlohmann::json with its default object type sorts keys, so longPress comes between label and
    // press, and repeatable:false appears in both actions.
    EXPECT_EQ(encoded.dump(),
        R"({"code":"0x019E","label":"电源键","longPress":{"kind":"system","repeatable":false,)"
        R"("systemAction":"lockScreen"},"press":{"kind":"media","mediaKey":"play_pause",)"
        R"("repeatable":false},"symbol":"power.circle"})");
    EXPECT_EQ(ButtonBinding::fromJSON(encoded), binding);
}

TEST(ButtonBindingJSON, NullLongPressMeansNone)
{
    auto binding = ButtonBinding::fromJSON(
        json::parse(R"({"code":"voice","label":"v","symbol":"mic.fill","press":{"kind":"none"},"longPress":null})"));
    ASSERT_TRUE(binding);
    EXPECT_FALSE(binding->longPress);
}

TEST(ButtonBindingJSON, RequiredKeysWrongTypesAndFailingActionsFailTheBinding)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Null gives "missing" just as an absent key does ("label":null), while a value of another
    // type gives "expected a string".
    const std::vector<Case> cases{
        {R"({"label":"l","symbol":"s","press":{"kind":"none"}})", "code: missing"},
        {R"({"code":"c","symbol":"s","press":{"kind":"none"}})", "label: missing"},
        {R"({"code":"c","label":"l","press":{"kind":"none"}})", "symbol: missing"},
        {R"({"code":"c","label":"l","symbol":"s"})", "press: missing"},
        {R"({"code":"c","label":"l","symbol":"s","press":null})", "press: missing"},
        {R"({"code":66,"label":"l","symbol":"s","press":{"kind":"none"}})", "code: expected a string"},
        {R"({"code":"c","label":null,"symbol":"s","press":{"kind":"none"}})", "label: missing"},
        {R"({"code":"c","label":"l","symbol":["s"],"press":{"kind":"none"}})", "symbol: expected a string"},
        {R"({"code":"c","label":"l","symbol":"s","press":"none"})", "press.expected an action object"},
        {R"({"code":"c","label":"l","symbol":"s","press":{"kind":"zap"}})", "press.kind: \"zap\""},
        {R"({"code":"c","label":"l","symbol":"s","press":{"kind":"none"},"longPress":{}})", "longPress.kind: missing"},
        {R"({"code":"c","label":"l","symbol":"s","press":{"kind":"none"},"longPress":{"kind":"keyCombo","keyCode":70000}})",
            "longPress.keyCode:"},
        {R"([])", "expected a binding object"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ButtonBinding::fromJSON(json::parse(c.text), &error)) << c.text;
        // Only the start of the message is checked, so any detail after the path may change.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
}

TEST(ButtonBinding, EqualityIsFieldByField)
{
    ButtonBinding a = powerButton();
    ButtonBinding b = a;
    EXPECT_EQ(a, b);
    // Dropping the long press alone is enough to make the bindings unequal.
    b.longPress.reset();
    EXPECT_NE(a, b);
    b = a;
    b.press.repeatable = true;
    EXPECT_NE(a, b);
    b = a;
    b.symbol = "power";
    EXPECT_NE(a, b);
}
