#pragma once

#include <string_view>

// Texts of the Linux synthetic-input backends, for the signal log and the status line.
namespace tovaro::linuxInputTexts {

inline constexpr std::string_view fnHasNoKey = "fn 键在 Linux 上没有对应的按键，已忽略";

inline constexpr std::string_view postingWithUinput = "合成输入：uinput 虚拟设备 “Tovaro Virtual Input”";
inline constexpr std::string_view postingWithX11Prefix = "合成输入：X11 XTest，显示 ";
inline constexpr std::string_view postingSimulated = "合成输入：模拟";
inline constexpr std::string_view cannotPost
    = "无法发送合成输入：/dev/uinput 不可写，也没有带 XTEST 扩展的 X 显示；可在权限页安装 udev 规则";
inline constexpr std::string_view uinputFailedPrefix = "无法创建 uinput 虚拟设备：";
inline constexpr std::string_view x11FailedPrefix = "无法连接带 XTEST 扩展的 X 显示：";

} // namespace tovaro::linuxInputTexts
