#pragma once

#include <string_view>

// The signal-log texts of the application as a person starts it: which backend serves each
// service, what the desktop says about the menu-bar item and the udev rule, and what a second
// start handed over.
namespace tovaro::runTexts {

inline constexpr std::string_view noCode = "—";

inline constexpr std::string_view remoteEvent = "遥控器来源";
inline constexpr std::string_view remoteNone = "无遥控器";
inline constexpr std::string_view remoteDemo = "演示场景 · 实时回放";
inline constexpr std::string_view remoteScenarioPrefix = "场景文件 · 实时回放：";
inline constexpr std::string_view remoteBluez = "蓝牙遥控器 · hidraw 按键，BlueZ 语音与电量";
inline constexpr std::string_view grabEvent = "按键独占";
inline constexpr std::string_view userEventsLeftPrefix = "（界面与配置事件留给使用者，略过 ";
inline constexpr std::string_view userEventsLeftSuffix = " 条）";

inline constexpr std::string_view eventsEvent = "合成输入";

inline constexpr std::string_view audioEvent = "音频";
inline constexpr std::string_view audioSimulated = "模拟声卡与虚拟麦";

inline constexpr std::string_view trayEvent = "菜单栏图标";
inline constexpr std::string_view trayMissing = "桌面没有托盘，图标暂不可见；运行 tovaro --open-settings 打开设置";
inline constexpr std::string_view trayShown = "托盘图标已显示";

inline constexpr std::string_view reopenEvent = "再次启动";
inline constexpr std::string_view reopenServicesIgnoredPrefix = "程序已在运行，服务开关不生效，已忽略：";

inline constexpr std::string_view ruleEvent = "udev 规则";
inline constexpr std::string_view ruleInstalled = "已安装";

} // namespace tovaro::runTexts
