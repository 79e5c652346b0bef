/*
 * Runs `tovaro describe` with an action given as JSON text. Each result is parsed and compared as
 * a JSON value, so key order and line breaks in the expected text do not matter. Inputs that are
 * not valid actions must exit with status 2, print nothing on standard output and explain the
 * refusal on standard error.
 */
#include "app/cli/CliRunner.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace tovaro::test;
using nlohmann::json;

namespace {

// Also checks that the answer is exactly one line ending in a newline before parsing it.
json describe(const std::string& action)
{
    auto result = runTovaro({"describe", action});
    EXPECT_EQ(result.status, 0) << action << ": " << result.err;
    EXPECT_EQ(result.out.back(), '\n');
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1); // one line
    return json::parse(result.out);
}

} // namespace

TEST(DescribeCommand, DescribesActions)
{
    struct Case {
        const char* action;
        const char* expected;
    } cases[] = {
        {R"({"kind":"modifierTap","modifier":"fn"})",
            R"({"summary":"单击 fn 地球键","title":"Voxley 听写","keycaps":["fn"],"longPress":"长按 单击 fn 地球键",
             "voxley":true,"role":"听写"})"},
        {R"({"kind":"keyCombo","keyCode":36,"modifiers":["command"]})",
            R"({"summary":"⌘↩","title":"强制发送","keycaps":["⌘","↩"],"longPress":"长按 ⌘↩ 强制发送 · 飞鼠左键",
             "voxley":false,"role":"⌘↩"})"},
        {R"({"kind":"keyCombo","keyCode":0,"modifiers":["option"]})",
            R"({"summary":"⌥A","title":"指哪说哪","keycaps":["⌥","A"],"longPress":"长按 ⌥A","voxley":true,
             "role":"指哪说哪"})"},
        {R"({"kind":"modifierChord","modifiers":["fn","shift"]})",
            R"({"summary":"fn + ⇧","title":"Voxley 翻译","keycaps":["fn","左⇧"],"longPress":"长按 fn + ⇧",
             "voxley":true,"role":"翻译"})"},
        {R"({"kind":"system","systemAction":"lockScreen"})",
            R"j({"summary":"锁定屏幕 (⌃⌘Q)","title":"锁定屏幕","keycaps":["⌃","⌘","Q"],"longPress":"长按 ⌃⌘Q 锁定屏幕",
             "voxley":false,"role":"锁定屏幕 (⌃⌘Q)"})j"},
        {R"({"kind":"media","mediaKey":"volume_up","repeatable":true})",
            R"({"summary":"音量加","title":"音量加","keycaps":["VOL +"],"longPress":"长按 音量加","voxley":false,
             "role":"音量加"})"},
        {R"({"kind":"none"})",
            R"({"summary":"无动作","title":"未绑定","keycaps":["无"],"longPress":"无长按","voxley":false,
             "role":"无动作"})"},
        {R"({"kind":"modifierChord","modifiers":["hyper"]})",
            R"({"summary":"修饰键组合","title":"修饰键组合","keycaps":[],"longPress":"长按 修饰键组合",
             "voxley":false,"role":"修饰键组合"})"},
        {R"({"kind":"text","payload":"hello"})",
            R"({"summary":"文本: hello","title":"hello","keycaps":["文本"],"longPress":"长按 文本: hello",
             "voxley":false,"role":"文本: hello"})"},
    };
    // Both sides are parsed, so the expected literals can wrap across lines.
    for (const auto& c : cases) EXPECT_EQ(describe(c.action), json::parse(c.expected)) << c.action;
}

TEST(DescribeCommand, RejectsWhatIsNoAction)
{
    // These inputs are empty text, truncated JSON, non-JSON, an array, a number, an object without
    // kind, an unknown kind, and a keyCode outside the accepted range. They also include a keyCode
    // given as a string, modifiers given as a string instead of a list, and a payload holding the
    // byte 0xFF, which is not valid UTF-8.
    std::vector<std::string> inputs = {
        "",
        "{",
        "not json",
        "[]",
        "42",
        R"({})",
        R"({"kind":"teleport"})",
        R"({"kind":"keyCombo","keyCode":70000})",
        R"({"kind":"keyCombo","keyCode":"36"})",
        R"({"kind":"keyCombo","modifiers":"command"})",
        "{\"kind\":\"text\",\"payload\":\"\xFF\"}",
    };
    for (const auto& input : inputs) {
        auto result = runTovaro({"describe", input});
        EXPECT_EQ(result.status, 2) << input;
        EXPECT_EQ(result.out, "") << input;
        EXPECT_FALSE(result.err.empty()) << input;
    }
    // A missing action argument and an extra trailing argument are both usage errors.
    EXPECT_EQ(runTovaro({"describe"}).status, 2);
    EXPECT_EQ(runTovaro({"describe", "{\"kind\":\"none\"}", "extra"}).status, 2);
}
