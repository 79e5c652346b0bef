/*
 * Checks MappedAction, the value type for one bound action, from three sides: the shared none()
 * instance, the one-line summary() text shown to users for each ActionKind (including the
 * linuxDesktop flavour), and the JSON form written by toJSON() and read back by fromJSON().
 * Table-driven tests build each action with the ActionBuilders helpers and compare it with
 * expected text or with a re-decoded copy, so a wording or encoding change fails as a named row.
 * The decoding tests cover accepted inputs with their defaults, and rejected inputs whose error
 * text must start with the offending key.
 */
#include "model/MappedAction.h"

#include "support/ActionBuilders.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace tovaro;
using nlohmann::json;
using namespace tovaro::test::actions;

namespace {

using Strings = std::vector<std::string>;

// Appends piece to an empty string times times, so a zero or negative count gives an empty string.
// It builds long payloads such as 17 copies of a multi-byte character without spelling them out in
// the table.
std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// One row of the summary table. name only labels a failing row in the test output; action and
// expected are what the loop compares.
struct SummaryCase {
    const char* name;
    MappedAction action;
    std::string expected;
};

} // namespace

// none() must hand back one shared instance that equals a default-constructed action, with every
// optional field empty and repeatable false. The address comparison at the end proves that
// repeated calls return the same object.
TEST(MappedAction, NoneIsTheEmptyAction)
{
    const MappedAction& none = MappedAction::none();
    EXPECT_EQ(none.kind, ActionKind::none);
    // Each optional is tested through its bool conversion, so a present but empty value, such as
    // an empty modifiers list, would also fail this check.
    EXPECT_FALSE(none.keyCode || none.modifiers || none.modifier || none.mediaKey || none.systemAction || none.payload);
    EXPECT_FALSE(none.repeatable);
    EXPECT_EQ(none, MappedAction{});
    EXPECT_EQ(&none, &MappedAction::none());
}

TEST(MappedAction, SummaryFollowsTheRulesOfEachKind)
{
    // Several rows set fields that their kind ignores, to show that summary() reads only its own
    // kind's fields. Modifier names match case-sensitively: 'Command' and 'Fn' count as invalid,
    // so the row with bogus, option and Command keeps only option and gives ⌥A for key code 0.
    // Text keeps 16 user-perceived characters and shell keeps 18 before the ellipsis is appended.
    // A flag pair or an e with a combining accent counts as one character, so 16 flags pass
    // unshortened. openApp strips only one lower-case .app suffix, after trimming and dropping a
    // trailing slash.
    const std::vector<SummaryCase> cases{
        {"none", MappedAction::none(), "无动作"},
        {"none ignores fields", MappedAction{.kind = ActionKind::none, .keyCode = 36, .payload = "x"}, "无动作"},
        // keyCombo: symbols of the valid modifiers in order, then the key's name or "?".
        {"key with command", combo(36, Strings{"command"}), "⌘↩"},
        {"arrow without modifiers", combo(126, Strings{}), "↑"},
        {"absent modifiers", combo(126, std::nullopt), "↑"},
        {"modifiers keep list order", combo(21, Strings{"shift", "command"}), "⇧⌘4"},
        {"invalid modifiers are skipped", combo(0, Strings{"bogus", "option", "Command"}), "⌥A"},
        {"no key code", combo(std::nullopt, Strings{"command", "shift"}), "⌘⇧?"},
        {"nothing valid at all", combo(std::nullopt, Strings{"hyper"}), "?"},
        {"unnamed key code", combo(200, Strings{"control"}), "⌃Key(200)"},
        // Modifier taps, holds and double taps: fixed texts when the modifier is absent or invalid.
        {"tap fn", withModifier(ActionKind::modifierTap, "fn"), "单击 fn 地球键"},
        {"tap right option", withModifier(ActionKind::modifierTap, "rightOption"), "单击 右 ⌥ Option"},
        {"tap absent", withModifier(ActionKind::modifierTap, std::nullopt), "单击 fn"},
        {"tap invalid", withModifier(ActionKind::modifierTap, "Fn"), "单击 fn"},
        {"hold command", withModifier(ActionKind::modifierHold, "command"), "按住 ⌘ Command"},
        {"hold absent", withModifier(ActionKind::modifierHold, std::nullopt), "按住 fn"},
        {"hold invalid", withModifier(ActionKind::modifierHold, "meta"), "按住 fn"},
        {"double command", withModifier(ActionKind::doubleModifier, "command"), "双击 ⌘ Command"},
        {"double fn", withModifier(ActionKind::doubleModifier, "fn"), "双击 fn 地球键"},
        {"double absent", withModifier(ActionKind::doubleModifier, std::nullopt), "双击 ⌥ Option"},
        {"double invalid", withModifier(ActionKind::doubleModifier, "rightShift"), "双击 ⌥ Option"},
        {"tap ignores the modifiers list",
            MappedAction{.kind = ActionKind::modifierTap, .modifiers = Strings{"command"}}, "单击 fn"},
        // Chords.
        {"chord fn shift", chord(Strings{"fn", "shift"}), "fn + ⇧"},
        {"chord of one", chord(Strings{"rightCommand"}), "右⌘"},
        {"chord skips invalid entries", chord(Strings{"x", "control", "y", "option"}), "⌃ + ⌥"},
        {"chord all invalid", chord(Strings{"x", "y"}), "修饰键组合"},
        {"chord empty", chord(Strings{}), "修饰键组合"},
        {"chord absent", chord(std::nullopt), "修饰键组合"},
        {"chord ignores the single modifier", MappedAction{.kind = ActionKind::modifierChord, .modifier = "fn"},
            "修饰键组合"},
        // Media and system.
        {"media volume up", media("volume_up"), "音量加"},
        {"media play pause", media("play_pause"), "播放 / 暂停"},
        {"media case name is not a raw value", media("volumeUp"), "媒体键"},
        {"media absent", media(std::nullopt), "媒体键"},
        {"system lock", systemAction("lockScreen"), "锁定屏幕 (⌃⌘Q)"},
        {"system mission control", systemAction("missionControl"), "调度中心 · F3 (⌃↑)"},
        {"system invalid", systemAction("reboot"), "系统动作"},
        {"system absent", systemAction(std::nullopt), "系统动作"},
        {"mouse mode", MappedAction{.kind = ActionKind::toggleMouseMode}, "切换飞鼠模式"},
        // Text and shell: trimmed, shortened by user-perceived characters.
        {"text", withPayload(ActionKind::text, "hello"), "文本: hello"},
        {"text is trimmed", withPayload(ActionKind::text, " \t hello world\r\n"), "文本: hello world"},
        {"text of 16 characters", withPayload(ActionKind::text, "abcdefghijklmnop"), "文本: abcdefghijklmnop"},
        {"text of 17 characters", withPayload(ActionKind::text, "abcdefghijklmnopq"), "文本: abcdefghijklmnop…"},
        {"text of 17 Chinese characters", withPayload(ActionKind::text, repeated("好", 17)),
            "文本: " + repeated("好", 16) + "…"},
        {"text of 16 flags", withPayload(ActionKind::text, repeated("🇨🇳", 16)), "文本: " + repeated("🇨🇳", 16)},
        {"text of 17 flags", withPayload(ActionKind::text, repeated("🇨🇳", 17)), "文本: " + repeated("🇨🇳", 16) + "…"},
        {"text of 17 accented letters", withPayload(ActionKind::text, repeated("e\u0301", 17)),
            "文本: " + repeated("e\u0301", 16) + "…"},
        {"text inner line breaks stay", withPayload(ActionKind::text, "a\nb"), "文本: a\nb"},
        {"text of blanks only", withPayload(ActionKind::text, "  \n \u3000\t"), "输入文本（空）"},
        {"text absent", withPayload(ActionKind::text, std::nullopt), "输入文本（空）"},
        {"shell", withPayload(ActionKind::shell, "open -a Safari"), "命令: open -a Safari"},
        {"shell of 18 characters", withPayload(ActionKind::shell, repeated("x", 18)), "命令: " + repeated("x", 18)},
        {"shell of 19 characters", withPayload(ActionKind::shell, repeated("x", 19)),
            "命令: " + repeated("x", 18) + "…"},
        {"shell of blanks only", withPayload(ActionKind::shell, " \n\n "), "Shell（空）"},
        {"shell absent", withPayload(ActionKind::shell, std::nullopt), "Shell（空）"},
        // Open application: last path component without an exact ".app".
        {"app path", withPayload(ActionKind::openApp, "/Applications/Calculator.app"), "打开: Calculator"},
        {"app path under home", withPayload(ActionKind::openApp, "~/Applications/Tool.app"), "打开: Tool"},
        {"app path with blanks", withPayload(ActionKind::openApp, "  /Applications/Notes.app\n"), "打开: Notes"},
        {"app path with trailing slash", withPayload(ActionKind::openApp, "/Applications/Mail.app/"), "打开: Mail"},
        {"upper-case suffix stays", withPayload(ActionKind::openApp, "/Applications/Old.APP"), "打开: Old.APP"},
        {"bundle identifier", withPayload(ActionKind::openApp, "com.apple.Safari"), "打开: com.apple.Safari"},
        {"only the last suffix goes", withPayload(ActionKind::openApp, "/x/A.app.app"), "打开: A.app"},
        {"app blank", withPayload(ActionKind::openApp, " \n"), "打开应用（未选）"},
        {"app absent", withPayload(ActionKind::openApp, std::nullopt), "打开应用（未选）"},
    };
    // Calling summary() with no argument uses the default flavour; the next test passes
    // linuxDesktop explicitly.
    for (const SummaryCase& c : cases) EXPECT_EQ(c.action.summary(), c.expected) << c.name;
}

// Under linuxDesktop, system actions lose or change their shortcut hint: lockScreen reads 锁定屏幕
// instead of 锁定屏幕 (⌃⌘Q). The key combo, the media key and the unrecognised system action keep the
// text that the default flavour gives them.
TEST(MappedAction, OnLinuxDesktopsOnlyTheDesktopActionsSummariseDifferently)
{
    const std::vector<std::pair<MappedAction, std::string>> cases{
        {systemAction("lockScreen"), "锁定屏幕"},
        {systemAction("screenshotArea"), "区域截图 (Print)"},
        {systemAction("reboot"), "系统动作"},
        {MappedAction{.kind = ActionKind::keyCombo, .keyCode = 49, .modifiers = Strings{"command"}}, "⌘Space"},
        {media("mute"), "静音"},
    };
    // The failure message prints the default-flavour summary, so a mismatch shows both renderings
    // side by side.
    for (const auto& [action, expected] : cases)
        EXPECT_EQ(action.summary(DesktopFlavour::linuxDesktop), expected) << action.summary();
}

// The case accessors turn raw strings into enums. validModifiers() keeps recognised names in list
// order and drops unknown ones. The single-value accessors return nullopt for an unrecognised or
// absent string. They read these fields whatever the kind, as this keyCombo action with modifier,
// media and system fields shows.
TEST(MappedAction, ValidCasesOfTheRawFields)
{
    MappedAction action{.kind = ActionKind::keyCombo,
        .modifiers = Strings{"fn", "nope", "shift"},
        .modifier = "rightCommand",
        .mediaKey = "mute",
        .systemAction = "nothing"};
    EXPECT_EQ(action.validModifiers(), (std::vector<ModifierName>{ModifierName::fn, ModifierName::shift}));
    EXPECT_EQ(action.modifierCase(), ModifierName::rightCommand);
    EXPECT_EQ(action.mediaCase(), MediaAction::mute);
    EXPECT_EQ(action.systemCase(), std::nullopt);
    EXPECT_TRUE(MappedAction::none().validModifiers().empty());
    EXPECT_EQ(MappedAction::none().modifierCase(), std::nullopt);
}

// Even an all-default action writes kind and repeatable. dump() lists keys alphabetically because
// nlohmann::json's default object type is a sorted std::map, which is why the expected strings
// below put keyCode before kind.
TEST(MappedActionJSON, NoneEncodesToKindAndRepeatableOnly)
{
    EXPECT_EQ(MappedAction::none().toJSON().dump(), R"({"kind":"none","repeatable":false})");
}

TEST(MappedActionJSON, PresentFieldsAreWrittenAbsentOnesLeftOut)
{
    // An empty modifiers list is present and is written as [], unlike an absent one, which is left
    // out. Unrecognised strings such as 'x' are stored and written unchanged.
    const std::vector<std::pair<MappedAction, std::string>> cases{
        {combo(36, Strings{}), R"({"keyCode":36,"kind":"keyCombo","modifiers":[],"repeatable":false})"},
        {MappedAction{
             .kind = ActionKind::keyCombo, .keyCode = 126, .modifiers = Strings{"command", "x"}, .repeatable = true},
            R"({"keyCode":126,"kind":"keyCombo","modifiers":["command","x"],"repeatable":true})"},
        {withModifier(ActionKind::modifierTap, "fn"), R"({"kind":"modifierTap","modifier":"fn","repeatable":false})"},
        {media("volume_up"), R"({"kind":"media","mediaKey":"volume_up","repeatable":false})"},
        {systemAction("lockScreen"), R"({"kind":"system","repeatable":false,"systemAction":"lockScreen"})"},
        {withPayload(ActionKind::openApp, "/Applications/A.app"),
            R"({"kind":"openApp","payload":"/Applications/A.app","repeatable":false})"},
        {MappedAction{.kind = ActionKind::toggleMouseMode}, R"({"kind":"toggleMouseMode","repeatable":false})"},
    };
    // Each row also decodes its own encoding back into an equal action, so nothing is lost in
    // either direction for these shapes.
    for (const auto& [action, expected] : cases) {
        json encoded = action.toJSON();
        EXPECT_EQ(encoded.dump(), expected);
        EXPECT_EQ(MappedAction::fromJSON(encoded), action) << expected;
    }
}

// Fills all eight fields, several with values that no accessor recognises, together with the
// boundary key code 65535. The second decode goes through dump() and parse(), so the escaped
// quote, the slash and the non-ASCII text have to survive a real text round trip.
TEST(MappedActionJSON, EveryFieldRoundTrips)
{
    // The positional order is kind, keyCode, modifiers, modifier, mediaKey, systemAction, payload,
    // repeatable, the same order the designated initialisers elsewhere follow.
    MappedAction full{
        ActionKind::shell, 65535, Strings{"fn", "unknown"}, "hyper", "louder", "reboot", "echo \"a/b\" — 你好", true};
    json encoded = full.toJSON();
    // Eight keys means every present field, repeatable included, is written.
    EXPECT_EQ(encoded.size(), 8u);
    EXPECT_EQ(MappedAction::fromJSON(encoded), full);
    EXPECT_EQ(MappedAction::fromJSON(json::parse(encoded.dump())), full);
}

TEST(MappedActionJSON, DecodingDefaultsAndAccepts)
{
    struct Case {
        const char* text;
        MappedAction expected;
    };
    // A missing key or a null value leaves its field absent, or false for repeatable. A
    // whole-number float such as 36.0 is accepted as a key code. An unrecognised mediaKey string
    // such as volumeUp is kept as it is.
    const std::vector<Case> cases{
        {R"({"kind":"none"})", MappedAction::none()},
        {R"({"kind":"keyCombo","keyCode":36})", combo(36, std::nullopt)},
        {R"({"kind":"keyCombo","keyCode":0,"modifiers":[]})", combo(0, Strings{})},
        {R"({"kind":"keyCombo","keyCode":65535})", combo(65535, std::nullopt)},
        {R"({"kind":"keyCombo","keyCode":36.0})", combo(36, std::nullopt)},
        {R"({"kind":"media","mediaKey":"volumeUp","repeatable":true})",
            MappedAction{.kind = ActionKind::media, .mediaKey = "volumeUp", .repeatable = true}},
        // Null is the same as a missing key.
        {R"({"kind":"text","payload":null,"keyCode":null,"repeatable":null})", withPayload(ActionKind::text, {})},
        // Keys that are not part of an action are ignored.
        {R"({"kind":"toggleMouseMode","extra":{"a":1}})", MappedAction{.kind = ActionKind::toggleMouseMode}},
    };
    for (const Case& c : cases) {
        std::string error;
        // The error slot is passed so that a wrongly rejected row prints the decoder's message.
        auto decoded = MappedAction::fromJSON(json::parse(c.text), &error);
        ASSERT_TRUE(decoded) << c.text << ": " << error;
        EXPECT_EQ(*decoded, c.expected) << c.text;
    }
}

TEST(MappedActionJSON, DecodingFailsAndNamesTheKey)
{
    struct Case {
        const char* text;
        const char* errorStart;
    };
    // Only the start of each message is checked: the key name and a colon, plus fixed wording for
    // kind. A key code fails if it lies outside 0 to 65535, has a fraction, or is a string or
    // boolean. Every element of modifiers must be a string, so a null element fails too.
    // repeatable must be a real boolean, not a string or 1. A top level that is not an object
    // fails with its own message.
    const std::vector<Case> cases{
        {R"({})", "kind: missing"},
        {R"({"kind":null})", "kind: missing"},
        {R"({"kind":"bogus"})", "kind: \"bogus\" names no action kind"},
        {R"({"kind":"KeyCombo"})", "kind: \"KeyCombo\""},
        {R"({"kind":3})", "kind: expected a string"},
        {R"({"kind":"keyCombo","keyCode":-1})", "keyCode:"},
        {R"({"kind":"keyCombo","keyCode":65536})", "keyCode:"},
        {R"({"kind":"keyCombo","keyCode":1e10})", "keyCode:"},
        {R"({"kind":"keyCombo","keyCode":36.5})", "keyCode:"},
        {R"({"kind":"keyCombo","keyCode":"36"})", "keyCode:"},
        {R"({"kind":"keyCombo","keyCode":true})", "keyCode:"},
        {R"({"kind":"keyCombo","modifiers":"command"})", "modifiers:"},
        {R"({"kind":"keyCombo","modifiers":["command",1]})", "modifiers:"},
        {R"({"kind":"keyCombo","modifiers":[null]})", "modifiers:"},
        {R"({"kind":"modifierTap","modifier":1})", "modifier:"},
        {R"({"kind":"modifierTap","modifier":["fn"]})", "modifier:"},
        {R"({"kind":"media","mediaKey":false})", "mediaKey:"},
        {R"({"kind":"system","systemAction":{}})", "systemAction:"},
        {R"({"kind":"text","payload":42})", "payload:"},
        {R"({"kind":"none","repeatable":"true"})", "repeatable:"},
        {R"({"kind":"none","repeatable":1})", "repeatable:"},
        {R"(["kind","none"])", "expected an action object"},
        {R"("none")", "expected an action object"},
        {R"(null)", "expected an action object"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(MappedAction::fromJSON(json::parse(c.text), &error)) << c.text;
        // rfind with position 0 can match only at index 0, so this is a prefix test; an empty
        // error string also fails it.
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << c.text << " gave: " << error;
    }
    EXPECT_FALSE(MappedAction::fromJSON(json::parse("{}"))); // no error slot needed
}
