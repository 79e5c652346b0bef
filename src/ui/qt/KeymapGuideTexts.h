/*
 * Holds, as compile-time string views, every piece of text shown by the keymap guide's callouts,
 * remote drawing and legend, and by its quick editor, grouped by where each appears. Drawing and
 * editor code read them through the `keymapGuideTexts` namespace, and the quick editor converts
 * them with `qtText` before handing them to labels and buttons. Several entries are fragments
 * rather than whole phrases: they carry their own leading spaces or separators and are meant to be
 * joined with values computed at run time. Changing wording here changes the UI directly; nothing
 * else translates or reformats these strings.
 */
#pragma once

#include <string_view>

// Every text of the keymap guide and its quick editor, exactly as the product words it.
namespace tovaro::keymapGuideTexts {

// Callout eyebrows and code labels.
inline constexpr std::string_view dpadEyebrow = "方向环";
inline constexpr std::string_view backEyebrow = "返回键 (Back)";
inline constexpr std::string_view homeEyebrow = "主页键 (Home)";
inline constexpr std::string_view youtubeEyebrow = "YouTube 键";
inline constexpr std::string_view powerEyebrow = "电源键 (Power)";
inline constexpr std::string_view okEyebrow = "确认键 (OK)";
inline constexpr std::string_view volumeEyebrow = "右侧边 · 音量";
inline constexpr std::string_view voiceEyebrow = "语音键 (Assistant)";
inline constexpr std::string_view muteEyebrow = "静音键 (Mute)";
inline constexpr std::string_view netflixEyebrow = "Netflix 键";
inline constexpr std::string_view inputEyebrow = "信号源键 (Input)";
// The two code labels are shown verbatim as the callout's code line, so the ranges and slashes in
// them are display text, not values that code parses.
inline constexpr std::string_view dpadCodeLabel = "0x0042–45";
inline constexpr std::string_view volumeCodeLabel = "0x00E9/EA";
inline constexpr std::string_view voiceCodeLabel = "ATVV";

// Callout wording.
inline constexpr std::string_view noLongPress = "无长按";
inline constexpr std::string_view okFallback = "飞鼠模式 · 鼠标左键";
inline constexpr std::string_view airMouseTag = "飞鼠中";
inline constexpr std::string_view airMouseTitle = "飞鼠光标移动";
inline constexpr std::string_view arrowsTitle = "方向键连发";
inline constexpr std::string_view customDpadTitle = "自定义方向键";
inline constexpr std::string_view airMouseKeycap = "60fps";
inline constexpr std::string_view arrowsKeycap = "↑↓←→";
inline constexpr std::string_view customKeycap = "自定义";
inline constexpr std::string_view airMouseSubtitle = "按信号源键切回方向键";
inline constexpr std::string_view arrowsSubtitle = "飞鼠模式 · 60fps 平滑光标";
// The four direction prefixes form one line when concatenated with their mapped actions; every
// prefix after the first starts with a space so the joined pieces stay separated.
inline constexpr std::string_view upPrefix = "↑";
inline constexpr std::string_view downPrefix = " ↓";
inline constexpr std::string_view leftPrefix = " ←";
inline constexpr std::string_view rightPrefix = " →";
inline constexpr std::string_view missing = "无";
inline constexpr std::string_view scrollTitle = "滚轮上 / 下";
inline constexpr std::string_view systemVolumeTitle = "系统音量 ±";
// The volume prefixes work the same way: the second one carries its own spacing and slash so "up"
// and "down" actions join into one line.
inline constexpr std::string_view volumeUpPrefix = "+";
inline constexpr std::string_view volumeDownPrefix = " / −";
inline constexpr std::string_view scrollKeycap = "SCROLL";
inline constexpr std::string_view volumeKeycap = "VOL ±";
inline constexpr std::string_view scrollSubtitle = "飞鼠滚轮已激活";
inline constexpr std::string_view volumeSubtitle = "按住连发 · 飞鼠滚轮";
inline constexpr std::string_view voiceTag = "黑圆键";
inline constexpr std::string_view linkedPrefix = "联动 ";
// Used in place of a loopback device name when none is available, so the linked-microphone line
// never shows empty.
inline constexpr std::string_view loopbackFallback = "Vendrel Remote Mic";
inline constexpr std::string_view linkedSeparator = " · ";
inline constexpr std::string_view autoSwitch = "自动切麦";
inline constexpr std::string_view manualSwitch = "手动切麦";
inline constexpr std::string_view voiceKey = "ATVV 语音键";
inline constexpr std::string_view inputOnTag = "已开启";

// The drawing.
inline constexpr std::string_view modelPrefix = "G9N9N · ";
// Shown whole when the model line cannot be built from `modelPrefix` plus a run-time value.
inline constexpr std::string_view modelFallback = "G9N9N · 0x011B";
inline constexpr std::string_view okKey = "OK";
inline constexpr std::string_view youtubeKey = "YouTube";
inline constexpr std::string_view netflixKey = "NETFLIX";

// Legend.
inline constexpr std::string_view legendVoice = "黑键";
inline constexpr std::string_view legendDot = "·";
inline constexpr std::string_view legendBack = "返回";
inline constexpr std::string_view legendHome = "主页";

// Quick editor.
inline constexpr std::string_view voiceCaption = "ATVV · AB5E0004";
// Used by the quick editor as the accessible text of its close icon button, which shows only an
// icon.
inline constexpr std::string_view close = "关闭";
inline constexpr std::string_view up = "上 ↑";
inline constexpr std::string_view down = "下 ↓";
inline constexpr std::string_view left = "左 ←";
inline constexpr std::string_view right = "右 →";
inline constexpr std::string_view volumeUp = "音量 +";
inline constexpr std::string_view volumeDown = "音量 −";
// Row titles for the press and long-press rows of the quick editor's card.
inline constexpr std::string_view pressRow = "单击";
inline constexpr std::string_view pressSubtitle = "常规触发";
inline constexpr std::string_view longPressRow = "长按";
// The long-press subtitle wraps the configured long-press duration in milliseconds between this
// prefix and the suffix below.
inline constexpr std::string_view longPressSubtitlePrefix = "≥ ";
inline constexpr std::string_view longPressSubtitleSuffix = " ms";
inline constexpr std::string_view record = "录制";
// Replaces `record` on a row's record button while that row is the recorder's current target.
inline constexpr std::string_view recording = "请按键…";
inline constexpr std::string_view test = "模拟执行";
inline constexpr std::string_view jumpToList = "在映射表定位";
inline constexpr std::string_view done = "完成";
// A symbol name rather than display text, so it must name an image the symbol drawing code can
// resolve.
inline constexpr std::string_view placeholderSymbol = "button.programmable";

} // namespace tovaro::keymapGuideTexts
