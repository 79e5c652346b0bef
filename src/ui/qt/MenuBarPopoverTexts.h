/*
 * Holds each user-facing string of the menu-bar icon and the popover as an inline constexpr
 * string_view, so any file that includes the header shares one definition and no source file is
 * needed. The constants hold no logic and carry no state. They are grouped by the part of the
 * popover that shows them: icon, hero card, its more menu, control grid, profile short names,
 * audio route strip, permission banner, drawer and footer. Code that builds the popover picks
 * among them and joins some of them with values of its own.
 */
#pragma once

#include <string_view>

// Every text of the menu-bar icon and the popover, exactly as the product words it. Texts that
// the view model already owns (permission states, channel labels) come from there.
namespace tovaro::popoverTexts {

inline constexpr std::string_view iconDescription = "Tovaro";

// Hero card.
inline constexpr std::string_view openOverviewHelp = "打开交互式键位总览";
inline constexpr std::string_view streaming = "收音中";
// The prefix already ends in the separator and its spacing, so whatever is appended after it needs
// no leading space of its own.
inline constexpr std::string_view connectedPrefix = "已连接 · ";
inline constexpr std::string_view atvvStandby = "ATVV 待命";
inline constexpr std::string_view asleep = "休眠 · 按任意键唤醒";
// The trailing space is part of the prefix; the firmware text is joined directly after it.
inline constexpr std::string_view firmwarePrefix = "FW ";
inline constexpr std::string_view ownDriver = "Vendrel 驱动";
inline constexpr std::string_view noVirtualMic = "无虚拟麦";
// Only the sign is held here; it goes after a BatteryChip percent, which is clamped to 0…100, with
// nothing in between.
inline constexpr std::string_view batteryPercent = "%";

// The hero card's "more" menu.
inline constexpr std::string_view morePermissions = "权限设置…";
inline constexpr std::string_view moreSettings = "打开设置…";
inline constexpr std::string_view moreMappings = "编辑全部键位…";
inline constexpr std::string_view moreRestart = "重启全部监听";

// Control grid.
inline constexpr std::string_view mappingTile = "按键映射";
inline constexpr std::string_view mappingRunning = "运行中";
inline constexpr std::string_view mappingPaused = "已暂停";
inline constexpr std::string_view mouseTile = "飞鼠模式";
inline constexpr std::string_view mouseOn = "方向控光标";
inline constexpr std::string_view mouseOff = "未开启";
inline constexpr std::string_view micTile = "虚拟麦";
// This holds the same words as installingDriver in the route strip group, but the two are separate
// constants, so editing one leaves the other as it is.
inline constexpr std::string_view micInstalling = "安装中…";
inline constexpr std::string_view micInstallDriver = "点此安装驱动";
inline constexpr std::string_view micBridgeOff = "桥接已关";
inline constexpr std::string_view micStop = "点此停止";
inline constexpr std::string_view micStart = "点此开麦";
inline constexpr std::string_view micWaiting = "等待 ATVV";
inline constexpr std::string_view profileTile = "预设方案";

// Short names of the batch profiles, by profile id.
inline constexpr std::string_view profileDefault = "日常通用";
inline constexpr std::string_view profileVoxleyToggle = "听写办公";
inline constexpr std::string_view profileVoxleyPushToTalk = "按住说话";
inline constexpr std::string_view profileMediaPresent = "影音演示";
inline constexpr std::string_view profileClearAll = "已清空";
inline constexpr std::string_view profileCustom = "自定义";

// Audio route strip.
inline constexpr std::string_view routeHelp = "前往麦克风与声卡设置";
// This holds the same words as micTile, kept separate so the route strip and the grid tile can be
// worded apart.
inline constexpr std::string_view routeVirtualMic = "虚拟麦";
inline constexpr std::string_view switchToOwnDriver = "切自研驱动";
inline constexpr std::string_view installingDriver = "安装中…";
inline constexpr std::string_view autoSwitchMic = "自动切麦";

// Permission banner.
inline constexpr std::string_view accessibilityRow = "辅助功能";
inline constexpr std::string_view relaunch = "重启";
inline constexpr std::string_view authorize = "授权";
inline constexpr std::string_view bluetoothRow = "蓝牙 ATVV";
inline constexpr std::string_view openSettings = "去设置";
inline constexpr std::string_view inputMonitoringRow = "输入监控";
inline constexpr std::string_view profileRow = "蓝牙描述文件";

// Drawer.
inline constexpr std::string_view keymapPill = "速查图";
inline constexpr std::string_view signalsPill = "实时信号";
inline constexpr std::string_view voiceShortcut = "语音";
inline constexpr std::string_view backShortcut = "返回";
inline constexpr std::string_view homeShortcut = "主页";
// This is the summary a cheat-sheet pill shows when its button has no press binding.
inline constexpr std::string_view noBinding = "—";
inline constexpr std::string_view openInteractiveKeymap = "打开交互式键位图";
inline constexpr std::string_view noSignals = "暂无按键或蓝牙信号";

// Footer bar.
inline constexpr std::string_view statusHelp = "查看权限与通道状态";
inline constexpr std::string_view axChip = "AX";
inline constexpr std::string_view atvvChip = "ATVV";
inline constexpr std::string_view quit = "退出";
inline constexpr std::string_view quitHelp = "退出 Tovaro (⌘Q)";
inline constexpr std::string_view openMainWindow = "打开主窗口";

} // namespace tovaro::popoverTexts
