#pragma once

#include <string_view>

// Texts of the Linux remote backends that the signal log shows.
namespace tovaro::linuxRemoteTexts {

// The remote's key nodes are held by Tovaro so the desktop does not act on its keys twice.
inline constexpr std::string_view grabbedPrefix = "已独占遥控器的按键输入，桌面不再响应这些按键：";
inline constexpr std::string_view releasedPrefix = "已交还遥控器的按键输入：";
inline constexpr std::string_view grabFailedPrefix = "无法独占遥控器的按键输入，桌面也会响应这些按键：";

} // namespace tovaro::linuxRemoteTexts
