#pragma once

#include <string_view>

// Every text the application delegate and its collaborators show, log or hand to the system,
// exactly as the product words it.
namespace tovaro::appTexts {

// --- Button routing ---------------------------------------------------------------------------
namespace routing {
// Status line of a press: "↓ " + label + " (" + code + " · " + channel + ")".
inline constexpr std::string_view pressStatusPrefix = "↓ ";
inline constexpr std::string_view pressStatusOpen = " (";
inline constexpr std::string_view pressStatusSeparator = " · ";
inline constexpr std::string_view pressStatusClose = ")";

inline constexpr std::string_view pressedWhilePaused = "按下（已暂停）";
inline constexpr std::string_view mousePressed = "飞鼠按下";
inline constexpr std::string_view mouseSummary = "光标/点击/滚动";
inline constexpr std::string_view holdBegan = "按住开始";
inline constexpr std::string_view holdReleased = "按住松开";
inline constexpr std::string_view pressWaiting = "按下等待";
// "单击:" + press summary + " / 长按:" + long-press summary.
inline constexpr std::string_view waitingShortPrefix = "单击:";
inline constexpr std::string_view waitingLongPrefix = " / 长按:";
inline constexpr std::string_view pressFired = "按下触发";
inline constexpr std::string_view longPressFired = "长按触发";
inline constexpr std::string_view longPressStatusPrefix = "⏱ 长按";
inline constexpr std::string_view releaseClick = "松开单击";
inline constexpr std::string_view releaseClickStatusPrefix = "↑";
inline constexpr std::string_view released = "松开";
// Raw text of the safety release.
inline constexpr std::string_view timeoutRaw = "timeout";

// Status line of a fired action: prefix + " " + label + " → " + summary.
inline constexpr std::string_view firedStatusArrow = " → ";
// An action that could not be sent.
inline constexpr std::string_view notSentStatusPrefix = "⚠ 未发送 ";
inline constexpr std::string_view notSentStatusSuffix = "（需辅助功能权限）";
inline constexpr std::string_view notSentEvent = "未发送(缺权限)";
inline constexpr std::string_view notSentSummaryPrefix = "需开启辅助功能并重启 -> ";
} // namespace routing

// --- Diagnostics rows and status texts of the delegate ----------------------------------------
namespace lifecycle {
inline constexpr std::string_view noCode = "—";
inline constexpr std::string_view monitorsStarted = "监听已启动";
inline constexpr std::string_view monitorsStartedSummary = "IOHID + BTLEServer + ATVV";

// Rows of the remote's Bluetooth link. Their summary is the remote's name, with " · " and its
// battery level when known; a battery row's summary is the level alone ("23%").
inline constexpr std::string_view linkConnected = "已连接";
inline constexpr std::string_view linkReconnected = "已重新连接";
inline constexpr std::string_view linkDisconnected = "未连接";
inline constexpr std::string_view linkBattery = "电量";
inline constexpr std::string_view linkSeparator = " · ";
inline constexpr std::string_view percent = "%";

inline constexpr std::string_view batchCode = "BATCH";
inline constexpr std::string_view batchApplied = "套用方案";
inline constexpr std::string_view batchAppliedStatus = "已批量套用：";

inline constexpr std::string_view testCode = "TEST";
inline constexpr std::string_view testBlocked = "被系统拦截";
inline constexpr std::string_view testBlockedSummaryPrefix = "缺少辅助功能/PostEvent 权限 (";
inline constexpr std::string_view testBlockedSummarySuffix = ")";
inline constexpr std::string_view testBlockedStatus = "未发送：缺少辅助功能权限";

// Redacted log report: code "ID #" + id; status "ID #" + id + " 收到 <private>（需描述文件）".
inline constexpr std::string_view redactedCodePrefix = "ID #";
inline constexpr std::string_view redactedRaw = "<private>";
inline constexpr std::string_view redactedEvent = "报文被脱敏";
inline constexpr std::string_view redactedSummary = "安装蓝牙调试描述文件后可解码";
inline constexpr std::string_view redactedStatusSuffix = " 收到 <private>（需描述文件）";

inline constexpr std::string_view logErrorCode = "ERR";
inline constexpr std::string_view logErrorEvent = "日志流提示";

inline constexpr std::string_view importedStatus = "已导入配置：";
inline constexpr std::string_view importedEvent = "已导入";
inline constexpr std::string_view exportedEvent = "已导出";
inline constexpr std::string_view importFailedStatus = "未导入，配置未改动：";
inline constexpr std::string_view importFailedEvent = "导入失败";
inline constexpr std::string_view exportFailedStatus = "导出失败：";

// The configuration file as read: one row per problem, and the status line.
inline constexpr std::string_view configCode = "CONFIG";
inline constexpr std::string_view configProblemEvent = "配置有误";
inline constexpr std::string_view configPartlyUsedStatusPrefix = "配置文件有误，已略过有误的部分：";
inline constexpr std::string_view configReplacedStatusPrefix = "配置文件无法读取，已改用默认设置：";
inline constexpr std::string_view configKeptEvent = "原文件已另存";

// One step back after a reset, an import or a whole-remote profile.
inline constexpr std::string_view undoAfterReset = "已恢复默认设置";
inline constexpr std::string_view undoAfterImportPrefix = "已导入 ";
inline constexpr std::string_view undoAfterProfilePrefix = "已套用 ";
inline constexpr std::string_view undoneStatus = "已撤销，配置已还原";
inline constexpr std::string_view undoneEvent = "已撤销";
inline constexpr std::string_view exportedStatus = "已导出：";
inline constexpr std::string_view exportProposedName = "tovaro-mappings.json";

inline constexpr std::string_view mouseModeOnStatus = "飞鼠模式：已开启";
inline constexpr std::string_view mouseModeOffStatus = "飞鼠模式：已关闭";
} // namespace lifecycle

// --- System settings locations ----------------------------------------------------------------
namespace settingsPane {
inline constexpr std::string_view accessibility
    = "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
inline constexpr std::string_view inputMonitoring
    = "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent";
inline constexpr std::string_view bluetoothPrivacy
    = "x-apple.systempreferences:com.apple.preference.security?Privacy_Bluetooth";
inline constexpr std::string_view systemBluetooth = "x-apple.systempreferences:com.apple.BluetoothSettings";
inline constexpr std::string_view profiles = "x-apple.systempreferences:com.apple.Profiles-Settings.extension";
} // namespace settingsPane

// --- The logging profile ----------------------------------------------------------------------
namespace loggingProfile {
inline constexpr std::string_view resourceName = "Tovaro-BluetoothLogging";
inline constexpr std::string_view resourceExtension = "mobileconfig";
inline constexpr std::string_view fallbackPath
    = "/Applications/Tovaro.app/Contents/Resources/Tovaro-BluetoothLogging.mobileconfig";
inline constexpr std::string_view openedEvent = "已打开描述文件";
inline constexpr std::string_view openedSummary = "请在 系统设置 → 通用 → 设备管理 完成安装";
} // namespace loggingProfile

// --- Relaunch ---------------------------------------------------------------------------------
namespace relaunch {
inline constexpr std::string_view shell = "/bin/sh";
inline constexpr std::string_view reopenSettingsArguments = " --args --open-settings";
inline constexpr std::string_view linuxScript = "sleep 0.4; exec \"$@\"";
} // namespace relaunch

// --- Main menu --------------------------------------------------------------------------------
namespace mainMenu {
inline constexpr std::string_view quit = "退出 Tovaro";
inline constexpr std::string_view quitKey = "q";
inline constexpr std::string_view window = "窗口";
inline constexpr std::string_view closeWindow = "关闭窗口";
inline constexpr std::string_view closeWindowKey = "w";
} // namespace mainMenu

// --- Command-line switches --------------------------------------------------------------------
namespace switches {
inline constexpr std::string_view appearance = "--appearance";
inline constexpr std::string_view noActivate = "--no-activate";
inline constexpr std::string_view openDropdown = "--open-dropdown";
inline constexpr std::string_view section = "--section";
inline constexpr std::string_view page = "--page";
inline constexpr std::string_view openKeymap = "--open-keymap";
inline constexpr std::string_view openSettings = "--open-settings";
inline constexpr std::string_view openPopover = "--open-popover";
} // namespace switches

} // namespace tovaro::appTexts
