#pragma once

#include <string_view>

// The texts of the windows' hosting: the menu-bar item and the settings window's frame.
namespace tovaro::hostingTexts {

inline constexpr std::string_view toolTip = "Tovaro";
inline constexpr std::string_view settingsWindowTitle = "Tovaro";

// The tray item's menu (a right click), for trays that do not pass left clicks on.
inline constexpr std::string_view showPopover = "显示面板";
inline constexpr std::string_view openSettings = "打开设置…";
inline constexpr std::string_view quit = "退出";

} // namespace tovaro::hostingTexts
