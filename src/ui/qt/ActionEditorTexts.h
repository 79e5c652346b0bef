#pragma once

#include <string_view>

// Every text of the action picker and the custom action editor, exactly as the product words it.
namespace tovaro::actionEditorTexts {

// Picker entries and label.
inline constexpr std::string_view recordEntryID = "rec";
inline constexpr std::string_view recordEntry = "录制快捷键 / 修饰键…";
inline constexpr std::string_view recordSymbol = "record.circle";
inline constexpr std::string_view customEntryID = "custom";
inline constexpr std::string_view customEntry = "自定义文本 / Shell / 应用…";
inline constexpr std::string_view customSymbol = "slider.horizontal.3";
inline constexpr std::string_view presetSeparatorID = "sep-actions";
inline constexpr std::string_view recordingLabel = "请按键 (Esc 取消)…";

// The custom editor.
inline constexpr std::string_view kindPicker = "动作类型";
inline constexpr std::string_view modifierPicker = "修饰键";
inline constexpr std::string_view mediaPicker = "媒体键";
inline constexpr std::string_view repeatSwitch = "按住连发";
inline constexpr std::string_view systemPicker = "系统动作";
inline constexpr std::string_view textPlaceholder = "要输入的文本内容";
inline constexpr std::string_view shellPlaceholder = "open -a Terminal";
inline constexpr std::string_view appPlaceholder = "/Applications/Safari.app";
inline constexpr std::string_view chooseApp = "选择…";
inline constexpr std::string_view cancel = "取消";
inline constexpr std::string_view save = "保存";

// Titles of an edited half of a binding: label + separator + the half.
inline constexpr std::string_view titleSeparator = " · ";
inline constexpr std::string_view pressHalf = "单击";
inline constexpr std::string_view longPressHalf = "长按";

} // namespace tovaro::actionEditorTexts
