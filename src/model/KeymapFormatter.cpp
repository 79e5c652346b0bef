/*
 * Turns mapped actions and button bindings into the titles, keycap lists, long-press lines, roles,
 * badges and colour groups shown for each button. Lookups run through fixed tables: exact key
 * combinations, combination long presses, media keys, system actions with wording for each desktop
 * flavour, and default categories by button code. When a table has no match, the action's own
 * summary for the given flavour is used instead. fn-based modifier actions, the fn + shift chord
 * and option+A get fixed wording before the generic paths run. Every function is stateless and
 * reads only constant tables.
 */
#include "model/KeymapFormatter.h"

#include "model/KeyCodeNames.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace tovaro {

namespace {

using Keycaps = std::vector<std::string>;
using Names = std::vector<std::string_view>;

// Key codes of the combinations that get their own wording.
constexpr uint16_t keyA = 0;
constexpr uint16_t keyZ = 6;
constexpr uint16_t keyC = 8;
constexpr uint16_t keyV = 9;
constexpr uint16_t keyReturn = 36;
constexpr uint16_t keySpace = 49;
constexpr uint16_t keyEscape = 53;

// These are the raw modifier strings as stored in an action. Matching compares the strings
// exactly, so any other spelling or letter case does not match.
constexpr std::string_view fn = "fn";
constexpr std::string_view shift = "shift";
constexpr std::string_view option = "option";
constexpr std::string_view command = "command";

// Texts shown to the user.
namespace texts {
constexpr std::string_view unbound = "未绑定";
constexpr std::string_view unboundKeycap = "无";
constexpr std::string_view voxleyDictation = "Voxley 听写";
constexpr std::string_view voxleyPushToTalk = "Voxley 按住说话";
constexpr std::string_view voxleyDoubleTap = "Voxley 双击听写";
constexpr std::string_view voxleyTranslate = "Voxley 翻译";
constexpr std::string_view doubleTapKeycap = "×2";
constexpr std::string_view leftShiftKeycap = "左⇧";
constexpr std::string_view mediaKeycap = "媒体";
constexpr std::string_view systemKeycap = "系统";
constexpr std::string_view mouseModeTitle = "切换飞鼠模式";
constexpr std::string_view mouseModeKeycap = "飞鼠";
constexpr std::string_view textPrefix = "文本: ";
constexpr std::string_view textKeycap = "文本";
constexpr std::string_view shellPrefix = "命令: ";
constexpr std::string_view shellKeycap = "Shell";
constexpr std::string_view appKeycap = "App";
constexpr std::string_view longPressPrefix = "长按 ";
constexpr std::string_view noBadge = "—";
constexpr std::string_view roleDictation = "听写";
constexpr std::string_view rolePushToTalk = "按住说话";
constexpr std::string_view roleTranslate = "翻译";
constexpr std::string_view rolePointAndSpeak = "指哪说哪";
} // namespace texts

// Key combinations with their own title and keycaps; matched on the key code and the exact set
// of modifier strings.
struct ComboRow {
    uint16_t keyCode;
    Names modifiers;
    std::string_view title;
    Names keycaps;
};

// Rows are scanned in order and the first match wins. No two rows share both key code and modifier
// set, so their order does not matter. Example: a keyCombo with key code 9 and modifiers
// ["command"] matches the fourth row and gets keycaps ⌘ and V. With ["command", "shift"] it
// matches no row and falls through to the generic keycaps.
const std::array<ComboRow, 8> comboRows{{
    {keyA, {option}, "指哪说哪", {"⌥", "A"}},
    {keyZ, {command}, "撤销上一步", {"⌘", "Z"}},
    {keyC, {command}, "复制", {"⌘", "C"}},
    {keyV, {command}, "粘贴", {"⌘", "V"}},
    {keyReturn, {}, "回车确认", {"↩"}},
    {keyReturn, {command}, "强制发送", {"⌘", "↩"}},
    {keySpace, {}, "空格 / 播放暂停", {"Space"}},
    {keyEscape, {}, "取消 / 退弹窗", {"⎋"}},
}};

struct ComboLongPressRow {
    uint16_t keyCode;
    Names modifiers;
    std::string_view text;
};

// Only these three combinations have their own long-press line. Every other key combination gets
// the long-press prefix followed by its summary.
const std::array<ComboLongPressRow, 3> comboLongPressRows{{
    {keyZ, {command}, "长按 ⌘Z 撤销"},
    {keyEscape, {}, "长按 ⎋ Esc 取消 · 飞鼠右键"},
    {keyReturn, {command}, "长按 ⌘↩ 强制发送 · 飞鼠左键"},
}};

struct MediaRow {
    std::string_view raw;
    std::string_view title;
    std::string_view keycap;
    std::optional<std::string_view> longPress; // otherwise the general long-press wording
};

// Raw values are compared exactly with the action's mediaKey string. A value not listed here gets
// the generic media keycap and the summary as its title.
const std::array<MediaRow, 6> mediaRows{{
    {"volume_up", "音量加", "VOL +", std::nullopt},
    {"volume_down", "音量减", "VOL −", std::nullopt},
    {"mute", "系统静音", "MUTE", std::nullopt},
    {"play_pause", "播放 / 暂停", "⏯", "长按 播放 / 暂停"},
    {"next", "下一曲", "⏭", "长按 下一曲"},
    {"previous", "上一曲", "⏮", "长按 上一曲"},
}};

struct SystemWording {
    Names keycaps;
    std::string_view longPress;
};

struct SystemRow {
    std::string_view raw;
    std::string_view title;
    SystemWording macOS;
    // The shortcut a Linux desktop uses for the same job, as the action's label names it; an
    // action run by a program shows a word.
    SystemWording linuxDesktop;

    // Any flavour other than linuxDesktop uses the macOS wording.
    const SystemWording& wording(DesktopFlavour flavour) const
    {
        return flavour == DesktopFlavour::linuxDesktop ? linuxDesktop : macOS;
    }
};

const std::array<SystemRow, 7> systemRows{{
    {"spotlight", "聚焦搜索", {{"⌘", "Space"}, "长按 ⌘Space 聚焦搜索"}, {{"Super"}, "长按 Super 聚焦搜索"}},
    {"missionControl", "调度中心", {{"⌃", "↑"}, "长按 ⌃↑ 调度中心 (F3)"}, {{"Super", "W"}, "长按 Super+W 调度中心"}},
    {"showDesktop", "显示桌面", {{"F11"}, "长按 F11 显示桌面"}, {{"Super", "D"}, "长按 Super+D 显示桌面"}},
    {"appSwitch", "切上一应用", {{"⌘", "Tab"}, "长按 ⌘Tab 切上一应用"}, {{"Alt", "Tab"}, "长按 Alt+Tab 切上一应用"}},
    {"lockScreen", "锁定屏幕", {{"⌃", "⌘", "Q"}, "长按 ⌃⌘Q 锁定屏幕"}, {{"锁屏"}, "长按 锁定屏幕"}},
    {"screenshotArea", "区域截图", {{"⇧", "⌘", "4"}, "长按 ⇧⌘4 区域截图"}, {{"Print"}, "长按 Print 区域截图"}},
    {"sleepDisplay", "关闭显示器", {{"熄屏"}, "长按 关闭显示器"}, {{"熄屏"}, "长按 关闭显示器"}},
}};

// Default colour groups by button code; any code not listed is navigation.
struct CategoryRow {
    std::string_view code;
    KeymapCategory category;
};

// The navigation rows give the same result as the fallback. Codes are compared as exact strings,
// so "0x00e9" matches no row and yields navigation.
constexpr std::array<CategoryRow, 13> defaultCategoryRows{{
    {"voice", KeymapCategory::voxley},
    {"0x0041", KeymapCategory::navigation},
    {"0x0042", KeymapCategory::navigation},
    {"0x0043", KeymapCategory::navigation},
    {"0x0044", KeymapCategory::navigation},
    {"0x0045", KeymapCategory::navigation},
    {"0x00E9", KeymapCategory::media},
    {"0x00EA", KeymapCategory::media},
    {"0x00E2", KeymapCategory::media},
    {"0x0077", KeymapCategory::media},
    {"0x0078", KeymapCategory::media},
    {"0x019E", KeymapCategory::system},
    {"0x0189", KeymapCategory::system},
}};

// The action's modifier strings as a set: order and repeats do not matter, unknown strings do.
std::set<std::string_view> modifierSet(const MappedAction& action)
{
    // The views point into the action's own strings, so the set must not outlive the action.
    // hasModifierSet uses it only within one expression.
    std::set<std::string_view> out;
    if (action.modifiers)
        for (const std::string& m : *action.modifiers) out.insert(m);
    return out;
}

bool hasModifierSet(const MappedAction& action, const Names& expected)
{
    // Example: modifiers ["command", "command"] collapse to {command} and equal the expected
    // {command}. An absent list gives {} and so matches only rows with no modifiers.
    return modifierSet(action) == std::set<std::string_view>(expected.begin(), expected.end());
}

bool isCombo(const MappedAction& action, uint16_t keyCode, const Names& modifiers)
{
    // keyCode must be present and equal, because comparing an empty optional with a value yields
    // false.
    return action.kind == ActionKind::keyCombo && action.keyCode == keyCode && hasModifierSet(action, modifiers);
}

bool hasModifierString(const MappedAction& action, std::string_view name)
{
    // Unlike modifierSet, this tests for one string only, so any other strings in the list do not
    // matter.
    return action.modifiers
        && std::find(action.modifiers->begin(), action.modifiers->end(), name) != action.modifiers->end();
}

bool isFnModifier(const MappedAction& action, ActionKind kind)
{
    return action.kind == kind && action.modifier == fn;
}

// Extra modifiers are allowed. Example: ["fn", "shift", "command"] still counts as the fn + shift
// chord.
bool isFnShiftChord(const MappedAction& action)
{
    return action.kind == ActionKind::modifierChord && hasModifierString(action, fn)
        && hasModifierString(action, shift);
}

bool isOptionA(const MappedAction& action)
{
    // Built once, so repeated calls do not rebuild the one-element list.
    static const Names optionOnly{option};
    return isCombo(action, keyA, optionOnly);
}

Keycaps keycaps(const Names& caps)
{
    return Keycaps(caps.begin(), caps.end());
}

Keycaps modifierSymbols(const MappedAction& action)
{
    Keycaps out;
    // Only modifier strings that parse to a ModifierName add a symbol. Unknown strings are
    // dropped, and the rest keep their list order.
    for (ModifierName m : action.validModifiers()) out.emplace_back(symbol(m));
    return out;
}

std::string removingAll(std::string text, std::string_view part)
{
    // Each search restarts where the last occurrence was erased. Example: removingAll("ab-ab",
    // "ab") erases at 0 to give "-ab", then finds the next occurrence at 1, giving "-".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
    return text;
}

const MediaRow* mediaRow(const MappedAction& action)
{
    // The pointer is into the static table, so it stays valid for the life of the program. It is
    // nullptr when mediaKey is absent or not listed.
    if (!action.mediaKey) return nullptr;
    for (const MediaRow& row : mediaRows)
        if (row.raw == *action.mediaKey) return &row;
    return nullptr;
}

const SystemRow* systemRow(const MappedAction& action)
{
    if (!action.systemAction) return nullptr;
    for (const SystemRow& row : systemRows)
        if (row.raw == *action.systemAction) return &row;
    return nullptr;
}

KeymapFormatter::Press keyComboPress(const MappedAction& action, DesktopFlavour flavour)
{
    // A matching table row decides both title and keycaps. Otherwise the keycaps are the valid
    // modifier symbols in list order, followed by the name of the key code.
    for (const ComboRow& row : comboRows)
        if (isCombo(action, row.keyCode, row.modifiers)) return {std::string(row.title), keycaps(row.keycaps)};
    Keycaps caps = modifierSymbols(action);
    if (action.keyCode) caps.push_back(KeyCodeNames::name(*action.keyCode));
    std::string title = action.summary(flavour);
    // With no valid modifiers and no key code the keycap list would be empty, so the summary
    // becomes the only keycap.
    if (caps.empty()) caps.push_back(title);
    return {std::move(title), std::move(caps)};
}

KeymapFormatter::Press modifierPress(const MappedAction& action, DesktopFlavour flavour)
{
    // fn actions get fixed wording. friendlyPress routes only tap, hold and doubleModifier here,
    // so the default branch is the doubleModifier case.
    if (action.modifier == fn) {
        switch (action.kind) {
        case ActionKind::modifierTap:
            return {std::string(texts::voxleyDictation), {std::string(fn)}};
        case ActionKind::modifierHold:
            return {std::string(texts::voxleyPushToTalk), {std::string(fn)}};
        default:
            return {std::string(texts::voxleyDoubleTap), {std::string(fn), std::string(texts::doubleTapKeycap)}};
        }
    }
    auto modifier = action.modifierCase();
    // A modifier string that parses to no case shows the fn keycap. The title still comes from the
    // summary, which then uses its fixed fallback text.
    return {action.summary(flavour), {modifier ? std::string(symbol(*modifier)) : std::string(fn)}};
}

} // namespace

// A chord counts if fn is among its modifier strings, whatever else is there. A key combination
// counts only when it is exactly option+A.
bool KeymapFormatter::isVoxleyAction(const MappedAction& action)
{
    switch (action.kind) {
    case ActionKind::keyCombo:
        return isOptionA(action);
    case ActionKind::modifierChord:
        return hasModifierString(action, fn);
    case ActionKind::modifierTap:
    case ActionKind::modifierHold:
    case ActionKind::doubleModifier:
        return action.modifier == fn;
    default:
        return false;
    }
}

KeymapFormatter::Press KeymapFormatter::friendlyPress(const MappedAction& action, DesktopFlavour flavour)
{
    // Each kind returns from its case. Only none, or a value outside the enum's cases, reaches the
    // unbound pair at the end.
    switch (action.kind) {
    case ActionKind::keyCombo:
        return keyComboPress(action, flavour);
    case ActionKind::modifierTap:
    case ActionKind::modifierHold:
    case ActionKind::doubleModifier:
        return modifierPress(action, flavour);
    case ActionKind::modifierChord:
        if (isFnShiftChord(action))
            return {std::string(texts::voxleyTranslate), {std::string(fn), std::string(texts::leftShiftKeycap)}};
        return {action.summary(flavour), modifierSymbols(action)};
    case ActionKind::media:
        if (const MediaRow* row = mediaRow(action)) return {std::string(row->title), {std::string(row->keycap)}};
        return {action.summary(flavour), {std::string(texts::mediaKeycap)}};
    case ActionKind::system:
        if (const SystemRow* row = systemRow(action))
            return {std::string(row->title), keycaps(row->wording(flavour).keycaps)};
        return {action.summary(flavour), {std::string(texts::systemKeycap)}};
    case ActionKind::toggleMouseMode:
        return {std::string(texts::mouseModeTitle), {std::string(texts::mouseModeKeycap)}};
    case ActionKind::text:
        // The summary is the text prefix followed by the abbreviated payload. Removing the prefix
        // leaves only the text, because the keycap already names the kind. An empty payload's
        // summary has no prefix and passes through unchanged. The same sequence inside the user's
        // text is removed as well.
        return {removingAll(action.summary(flavour), texts::textPrefix), {std::string(texts::textKeycap)}};
    case ActionKind::shell:
        return {removingAll(action.summary(flavour), texts::shellPrefix), {std::string(texts::shellKeycap)}};
    case ActionKind::openApp:
        return {action.summary(flavour), {std::string(texts::appKeycap)}};
    case ActionKind::none:
        break;
    }
    return {std::string(texts::unbound), {std::string(texts::unboundKeycap)}};
}

std::string KeymapFormatter::friendlyLongPress(
    const std::optional<MappedAction>& action, std::string_view fallback, DesktopFlavour flavour)
{
    // An absent long press and an explicit none both give the caller's fallback.
    if (!action || action->kind == ActionKind::none) return std::string(fallback);
    switch (action->kind) {
    case ActionKind::system:
        if (const SystemRow* row = systemRow(*action)) return std::string(row->wording(flavour).longPress);
        break;
    case ActionKind::media:
        // Media rows without their own long-press line, and media keys not listed, fall through to
        // the generic wording.
        if (const MediaRow* row = mediaRow(*action); row && row->longPress) return std::string(*row->longPress);
        break;
    case ActionKind::keyCombo:
        for (const ComboLongPressRow& row : comboLongPressRows)
            if (isCombo(*action, row.keyCode, row.modifiers)) return std::string(row.text);
        break;
    default:
        break;
    }
    // Example: a shell long press gets the long-press prefix followed by the abbreviated command
    // summary.
    return std::string(texts::longPressPrefix) + action->summary(flavour);
}

KeymapCategory KeymapFormatter::defaultCategory(std::string_view code)
{
    // A linear scan over the thirteen rows. Codes not listed are navigation.
    for (const CategoryRow& row : defaultCategoryRows)
        if (row.code == code) return row.category;
    return KeymapCategory::navigation;
}

KeymapCategory KeymapFormatter::category(const ButtonBinding* binding, KeymapCategory defaultCat)
{
    // Only the binding's press action is read here, never its long press.
    if (!binding) return defaultCat;
    const MappedAction& press = binding->press;
    // This check runs before the switch, so an fn chord or option+A is voxley even though its kind
    // would otherwise get the default.
    if (isVoxleyAction(press)) return KeymapCategory::voxley;
    switch (press.kind) {
    case ActionKind::toggleMouseMode:
        return KeymapCategory::system;
    case ActionKind::media:
        return KeymapCategory::media;
    case ActionKind::system:
        return KeymapCategory::system;
    default:
        return defaultCat;
    }
}

std::string KeymapFormatter::shortBadge(const ButtonBinding* binding, DesktopFlavour flavour)
{
    if (!binding) return std::string(texts::noBadge);
    // The keycaps are joined by single spaces. A chord whose modifier strings all fail to parse
    // has no keycaps, which makes the badge empty.
    Keycaps caps = friendlyPress(binding->press, flavour).keycaps;
    std::string badge;
    for (size_t i = 0; i < caps.size(); ++i) {
        if (i > 0) badge += ' ';
        badge += caps[i];
    }
    return badge;
}

std::string KeymapFormatter::shortRole(const ButtonBinding* binding, DesktopFlavour flavour)
{
    if (!binding) return std::string(texts::unbound);
    const MappedAction& press = binding->press;
    // The checks run in this order. An fn doubleModifier is not listed here, so it gets its
    // summary.
    if (isFnModifier(press, ActionKind::modifierTap)) return std::string(texts::roleDictation);
    if (isFnModifier(press, ActionKind::modifierHold)) return std::string(texts::rolePushToTalk);
    if (isFnShiftChord(press)) return std::string(texts::roleTranslate);
    if (isOptionA(press)) return std::string(texts::rolePointAndSpeak);
    return press.summary(flavour);
}

} // namespace tovaro
