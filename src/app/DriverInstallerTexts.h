#pragma once

#include <string_view>

// What the driver installation logs, as the user reads it.
namespace tovaro::driverInstallerTexts {

inline constexpr std::string_view codeInstalled = "DRV+";
inline constexpr std::string_view codeRemoved = "DRV-";
inline constexpr std::string_view codeFailed = "DRV!";

inline constexpr std::string_view packageMissing = "缺少内置驱动包";
inline constexpr std::string_view packageMissingSummary = "未找到 VendrelVirtualMic.driver";
inline constexpr std::string_view installed = "已安装内置虚拟麦";
inline constexpr std::string_view installedSummary = "Vendrel Remote Mic (正在重载 coreaudiod)";
inline constexpr std::string_view installFailed = "安装虚拟麦失败";
inline constexpr std::string_view removed = "已卸载内置虚拟麦";
inline constexpr std::string_view removedSummary = "VendrelVirtualMic.driver 已移除";
inline constexpr std::string_view uninstallFailed = "卸载虚拟麦失败";
inline constexpr std::string_view notAuthorized = "授权未完成";

// Where the virtual microphone is installed at user level (the sound server's drop-in on Linux).
inline constexpr std::string_view userLevelInstalledSummary = "Vendrel Remote Mic (声音服务器每次启动时创建)";
inline constexpr std::string_view userLevelRemovedSummary = "Vendrel Remote Mic 将随应用退出而移除";

// Part of the runner's message when the user cancelled the password prompt.
inline constexpr std::string_view cancelledMarker = "-128";

} // namespace tovaro::driverInstallerTexts
