#pragma once

#include <string_view>

// Every text the two input channels raise, exactly as the product words it. The HID system's words
// for an error (on the simulated Mac its result code as a signed decimal number) or an exit status
// follow the prefixes, then the suffix.
namespace tovaro::remoteInputTexts {

// HID channel (status notes, warnings).
inline constexpr std::string_view hidManagerOpenFailedPrefix = "IOHID 无法启动 (";
inline constexpr std::string_view hidDeviceOpenFailedPrefix = "IOHID 无法打开遥控器 (";
inline constexpr std::string_view codeSuffix = ")";

// Log channel (errors).
inline constexpr std::string_view logStreamLaunchFailedPrefix = "蓝牙日志流无法启动：";
inline constexpr std::string_view logStreamExitedPrefix = "蓝牙日志流已退出 (";

} // namespace tovaro::remoteInputTexts
