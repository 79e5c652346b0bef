/*
 * Builds the remote's fixed tables: the default action of each button, the list of ready-made
 * actions, whole-remote profiles that overwrite some defaults and the key indexes of input report
 * 1. It also provides helpers that turn a HID usage into a button code and read a battery level
 * out of pmset text. Small private builders turn enumeration cases into MappedAction values
 * holding raw strings. Tables returned by reference are function-local statics built on first
 * call, while defaultBindings and every profile's builder return new vectors on each call.
 */
#include "model/RemoteButtonCatalog.h"

#include "core/Text.h"

#include <cstdio>

namespace tovaro {

namespace {

// Stores the modifier as its raw string, since MappedAction keeps raw values; fn becomes "fn".
MappedAction withModifier(ActionKind kind, ModifierName modifier)
{
    return MappedAction{.kind = kind, .modifier = std::string(rawValue(modifier))};
}

// Keeps the modifiers in the given order, as raw strings, in the modifiers field of a
// modifierChord.
MappedAction chord(std::initializer_list<ModifierName> modifiers)
{
    std::vector<std::string> raw;
    for (ModifierName m : modifiers) raw.emplace_back(rawValue(m));
    return MappedAction{.kind = ActionKind::modifierChord, .modifiers = std::move(raw)};
}

// repeats defaults to false; in these tables only the volume up and volume down actions pass true.
MappedAction media(MediaAction media, bool repeats = false)
{
    return MappedAction{.kind = ActionKind::media, .mediaKey = std::string(rawValue(media)), .repeatable = repeats};
}

MappedAction desktop(SystemAction action)
{
    return MappedAction{.kind = ActionKind::system, .systemAction = std::string(rawValue(action))};
}

// macOS virtual key codes used by the tables.
enum KeyCode : std::uint16_t {
    keyA = 0,
    keyZ = 6,
    keyC = 8,
    keyV = 9,
    keyReturn = 36,
    keySpace = 49,
    keyEscape = 53,
    keyLeft = 123,
    keyRight = 124,
    keyDown = 125,
    keyUp = 126,
};

} // namespace

// One object built on first call and returned by reference to every caller.
const MappedAction& RemoteButtonCatalog::mouse()
{
    static const MappedAction action{.kind = ActionKind::toggleMouseMode};
    return action;
}

// Unlike the other builders, this one always sets modifiers, to an empty list when none are given,
// so a plain key such as Escape still carries a present but empty modifiers field.
MappedAction RemoteButtonCatalog::key(std::uint16_t keyCode, std::vector<ModifierName> modifiers, bool repeats)
{
    std::vector<std::string> raw;
    for (ModifierName m : modifiers) raw.emplace_back(rawValue(m));
    return MappedAction{
        .kind = ActionKind::keyCombo, .keyCode = keyCode, .modifiers = std::move(raw), .repeatable = repeats};
}

// Entries run from index 1 to 17. Index 17's usage 0x0089 is one that normalizeUsageCode turns
// into "0x0189", the code the input button has in defaultBindings.
const std::map<std::uint8_t, std::uint16_t>& RemoteButtonCatalog::report1IndexToUsage()
{
    static const std::map<std::uint8_t, std::uint16_t> table{
        {1, 0x019E},
        {2, 0x00CD},
        {3, 0x0042},
        {4, 0x0043},
        {5, 0x0044},
        {6, 0x0045},
        {7, 0x0041},
        {8, 0x00E2},
        {9, 0x0221},
        {10, 0x0223},
        {11, 0x0224},
        {12, 0x00E9},
        {13, 0x00EA},
        {14, 0x0077},
        {15, 0x0078},
        {16, 0x0079},
        {17, 0x0089},
    };
    return table;
}

// The codes are the strings normalizeUsageCode produces, plus "voice". The arrow and volume keys
// repeat while held, and the power row "0x019E" is the only one given a long press, which locks
// the screen.
std::vector<ButtonBinding> RemoteButtonCatalog::defaultBindings()
{
    constexpr bool repeat = true;
    return {
        {"voice", "语音键 (Assistant)", "mic.fill", withModifier(ActionKind::modifierTap, ModifierName::fn)},
        {"0x0042", "上方向键", "chevron.up.circle", key(keyUp, {}, repeat)},
        {"0x0043", "下方向键", "chevron.down.circle", key(keyDown, {}, repeat)},
        {"0x0044", "左方向键", "chevron.left.circle", key(keyLeft, {}, repeat)},
        {"0x0045", "右方向键", "chevron.right.circle", key(keyRight, {}, repeat)},
        {"0x0041", "确认键 (OK)", "circle.inset.filled", key(keyReturn)},
        {"0x0224", "返回键 (Back)", "arrow.uturn.backward.circle", key(keyEscape)},
        {"0x0223", "主页键 (Home)", "house.circle", key(keySpace)},
        {"0x00E9", "音量加", "speaker.plus", media(MediaAction::volumeUp, repeat)},
        {"0x00EA", "音量减", "speaker.minus", media(MediaAction::volumeDown, repeat)},
        {"0x00E2", "静音键", "speaker.slash", media(MediaAction::mute)},
        {"0x0077", "YouTube 键", "play.rectangle", media(MediaAction::previousTrack)},
        {"0x0078", "Netflix 键", "film", media(MediaAction::nextTrack)},
        {"0x0189", "信号源键 (Input)", "rectangle.on.rectangle", mouse()},
        {"0x019E", "电源键", "power.circle", media(MediaAction::playPause), desktop(SystemAction::lockScreen)},
    };
}

const std::vector<ActionPreset>& RemoteButtonCatalog::presets()
{
    constexpr bool repeat = true;
    static const std::vector<ActionPreset> list{
        {"none", "无动作（禁用）", MappedAction::none()},
        {"fn-tap", "单击 fn（Voxley 听写）", withModifier(ActionKind::modifierTap, ModifierName::fn)},
        {"fn-hold", "按住 fn（按住说话）", withModifier(ActionKind::modifierHold, ModifierName::fn)},
        {"fn-lshift", "fn + 左⇧（Voxley 翻译）", chord({ModifierName::fn, ModifierName::shift})},
        {"opt-a", "⌥A（Voxley 指哪说哪）", key(keyA, {ModifierName::option})},
        {"ropt-tap", "单击 右 ⌥ Option", withModifier(ActionKind::modifierTap, ModifierName::rightOption)},
        {"ropt-hold", "按住 右 ⌥ Option", withModifier(ActionKind::modifierHold, ModifierName::rightOption)},
        {"dbl-opt", "双击 ⌥ Option", withModifier(ActionKind::doubleModifier, ModifierName::option)},
        {"dbl-cmd", "双击 ⌘ Command", withModifier(ActionKind::doubleModifier, ModifierName::command)},
        {"dbl-fn", "双击 fn", withModifier(ActionKind::doubleModifier, ModifierName::fn)},
        {"up", "上方向键 ↑", key(keyUp, {}, repeat)},
        {"down", "下方向键 ↓", key(keyDown, {}, repeat)},
        {"left", "左方向键 ←", key(keyLeft, {}, repeat)},
        {"right", "右方向键 →", key(keyRight, {}, repeat)},
        {"return", "回车 Return ↩", key(keyReturn)},
        {"cmd-return", "发送 ⌘Return", key(keyReturn, {ModifierName::command})},
        {"esc", "退出 Escape ⎋", key(keyEscape)},
        {"space", "空格 Space", key(keySpace)},
        {"copy", "复制 ⌘C", key(keyC, {ModifierName::command})},
        {"paste", "粘贴 ⌘V", key(keyV, {ModifierName::command})},
        {"undo", "撤销 ⌘Z", key(keyZ, {ModifierName::command})},
        {"vol-up", "音量加", media(MediaAction::volumeUp, repeat)},
        {"vol-down", "音量减", media(MediaAction::volumeDown, repeat)},
        {"mute", "静音", media(MediaAction::mute)},
        {"play", "播放 / 暂停", media(MediaAction::playPause)},
        {"prev", "上一曲", media(MediaAction::previousTrack)},
        {"next", "下一曲", media(MediaAction::nextTrack)},
        {"mouse-mode", "切换方向键飞鼠模式", mouse()},
        {"app-switch", "切换上一应用 (⌘Tab)", desktop(SystemAction::appSwitch)},
        {"spotlight", "聚焦搜索 (⌘Space)", desktop(SystemAction::spotlight)},
        {"mission", "调度中心 · F3 (⌃↑)", desktop(SystemAction::missionControl)},
        {"desktop", "显示桌面 (F11)", desktop(SystemAction::showDesktop)},
        {"shot", "区域截图 (⇧⌘4)", desktop(SystemAction::screenshotArea)},
        {"lock", "锁定屏幕 (⌃⌘Q)", desktop(SystemAction::lockScreen)},
        {"sleep-display", "关闭显示器", desktop(SystemAction::sleepDisplay)},
    };
    return list;
}

// Both halves of the pair are written, so a nullopt second clears a default long press. Rows
// absent from the map keep both defaults, and map keys that name no default row are ignored. For
// example, {"0x0224", {Escape, nullopt}} sets that row's press to Escape and leaves it without a
// long press.
std::vector<ButtonBinding> RemoteButtonCatalog::overriding(const std::map<std::string, PressPair>& map)
{
    std::vector<ButtonBinding> bindings = defaultBindings();
    for (ButtonBinding& binding : bindings) {
        auto found = map.find(binding.code);
        if (found == map.end()) continue;
        binding.press = found->second.first;
        binding.longPress = found->second.second;
    }
    return bindings;
}

const std::vector<BatchProfile>& RemoteButtonCatalog::batchProfiles()
{
    // Each profile holds a builder lambda rather than a list, so applying it yields 15 new rows
    // built from the current defaults.
    static const std::vector<BatchProfile> list{
        {"default", "默认 · 日常通用", "语音=单击 fn · 方向/回车/Esc/空格 · 音量媒体 · 信号源切飞鼠",
            [] { return defaultBindings(); }},
        {"voxley-toggle", "Voxley 听写办公（单击切换）",
            "语音=单击 fn · OK=回车(长按⌘↩发送) · 返回=Esc取消 · YT=撤销 · NF=粘贴",
            [] {
                return overriding({
                    {"voice", {withModifier(ActionKind::modifierTap, ModifierName::fn), std::nullopt}},
                    {"0x0041", {key(keyReturn), key(keyReturn, {ModifierName::command})}},
                    {"0x0224", {key(keyEscape), std::nullopt}},
                    {"0x0223", {key(keyC, {ModifierName::command}), std::nullopt}},
                    {"0x0077", {key(keyZ, {ModifierName::command}), std::nullopt}},
                    {"0x0078", {key(keyV, {ModifierName::command}), std::nullopt}},
                    {"0x0189", {desktop(SystemAction::appSwitch), mouse()}},
                });
            }},
        {"voxley-ptt", "Voxley 按住说话 (PTT)", "语音=按住 fn 松手停 · OK=⌘↩发送 · 返回=Esc取消 · YT=撤销 · NF=粘贴",
            [] {
                // Leaves "0x0189" out, so the input button keeps its default air-mouse toggle in
                // this profile.
                return overriding({
                    {"voice", {withModifier(ActionKind::modifierHold, ModifierName::fn), std::nullopt}},
                    {"0x0041", {key(keyReturn, {ModifierName::command}), key(keyReturn)}},
                    {"0x0224", {key(keyEscape), std::nullopt}},
                    {"0x0223", {key(keyC, {ModifierName::command}), std::nullopt}},
                    {"0x0077", {key(keyZ, {ModifierName::command}), std::nullopt}},
                    {"0x0078", {key(keyV, {ModifierName::command}), std::nullopt}},
                });
            }},
        {"media-present", "影音 / 演示遥控", "OK=空格播放暂停 · 左右=切页/快进 · 主页=调度中心 · 电源=熄屏",
            [] {
                // The power row keeps its default play/pause press but gets a display-sleep long
                // press instead of the lock.
                return overriding({
                    {"voice", {desktop(SystemAction::spotlight), std::nullopt}},
                    {"0x0041", {key(keySpace), std::nullopt}},
                    {"0x0224", {key(keyEscape), std::nullopt}},
                    {"0x0223", {desktop(SystemAction::missionControl), std::nullopt}},
                    {"0x0077", {media(MediaAction::previousTrack), std::nullopt}},
                    {"0x0078", {media(MediaAction::nextTrack), std::nullopt}},
                    {"0x0189", {mouse(), std::nullopt}},
                    {"0x019E", {media(MediaAction::playPause), desktop(SystemAction::sleepDisplay)}},
                });
            }},
        {"clear-all", "全部清空（均设为无动作）", "保留全部 15 颗按键行，清空单击与长按动作",
            [] {
                // Maps every default code to the empty action with no long press, so all rows stay
                // but the power button's long press is cleared as well.
                std::map<std::string, PressPair> map;
                for (const ButtonBinding& binding : defaultBindings())
                    map[binding.code] = {MappedAction::none(), std::nullopt};
                return overriding(map);
            }},
    };
    return list;
}

const BatchProfile* RemoteButtonCatalog::batchProfile(std::string_view id)
{
    // Linear search over the static list; the returned pointer stays valid for the rest of the run
    // because the list is never rebuilt.
    for (const BatchProfile& profile : batchProfiles())
        if (profile.id == id) return &profile;
    return nullptr;
}

std::string RemoteButtonCatalog::normalizeUsageCode(std::uint16_t usage)
{
    // Some firmware reports the input button as 0x0089 and the power button as 0x0030.
    if (usage == 0x0089) return "0x0189";
    if (usage == 0x0030) return "0x019E";
    // Eight bytes hold "0x", at most four hex digits for a 16-bit value and the terminator; 0x42
    // gives "0x0042" and 0x19E gives "0x019E".
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(usage));
    return buffer;
}

namespace {

// Splits at LF, VT, FF, CR, CR LF, U+0085, U+2028 and U+2029; empty lines are dropped.
std::vector<std::string_view> nonEmptyLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    size_t i = 0;
    // Records the text between start and end when it is non-empty, then skips the separator so the
    // next line starts after it.
    auto cut = [&](size_t end, size_t separatorLength) {
        if (end > start) lines.push_back(text.substr(start, end - start));
        i = end + separatorLength;
        start = i;
    };
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x0A && byte <= 0x0D) {
            cut(i, 1); // CR LF leaves an empty line between, which is dropped
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            // The UTF-8 form of U+0085 is C2 85; the size check before it makes sure the second
            // byte exists before it is read.
            cut(i, 2);
        } else if (byte == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80
            && (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8.
            cut(i, 3);
        } else {
            ++i;
        }
    }
    // Flushes the last line, which has no separator after it; after a trailing separator there is
    // nothing left to add.
    cut(text.size(), 0);
    return lines;
}

bool isASCIIDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<int> RemoteButtonCatalog::parsePmsetBatteryPercent(std::string_view text, std::string_view deviceName)
{
    // Lines are tried in order and the first usable figure wins. A line counts when it contains
    // the fixed model name or, for a non-empty deviceName, the device name.
    for (std::string_view line : nonEmptyLines(text)) {
        bool considered = text::caseInsensitiveContains(line, "Chromecast")
            || (!deviceName.empty() && text::caseInsensitiveContains(line, deviceName));
        if (!considered) continue;
        // Starts at index 1 because a % at the front has no digit before it; each further % in the
        // line is tried in turn.
        for (size_t percent = line.find('%', 1); percent != std::string_view::npos;
             percent = line.find('%', percent + 1)) {
            // Walks back over every digit before the %, so in "1234%" all four are counted and the
            // figure is skipped rather than read as 234.
            size_t start = percent;
            while (start > 0 && isASCIIDigit(line[start - 1])) --start;
            size_t digits = percent - start;
            if (digits < 1 || digits > 3) continue;
            int value = 0;
            for (size_t i = start; i < percent; ++i) value = value * 10 + (line[i] - '0');
            // A three-digit figure above 100, such as 250%, is passed over and the search goes on
            // to the next %. In "x 85%", digits is 2, value becomes 8 then 85, and 85 is returned
            // at once.
            if (value <= 100) return value;
        }
    }
    return std::nullopt;
}

} // namespace tovaro
