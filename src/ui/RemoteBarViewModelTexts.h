/*
 * Holds, as compile-time string views, every text the view model puts into status values, log
 * rows, labels and the diagnostics report; callers copy them into std::string where a published
 * value or a concatenation needs one. The summary fragments are meant to be concatenated in
 * sequence with values between them: most begin with " | " or close a parenthesis opened by an
 * earlier fragment, so diagnosticSummaryText adds no separators of its own.
 */
#pragma once

#include <string_view>

// Every text the view model itself shows or writes, exactly as the product words it.
namespace tovaro::viewModelTexts {

// Initial status values.
inline constexpr std::string_view capsPending = "待协商";
// Shares its dash with noCode, but the two are separate constants and can be changed
// independently.
inline constexpr std::string_view noDefaultInput = "—";
inline constexpr std::string_view waitingForKey = "等待按键…";

// A binding made for a button the configuration lacks: label prefix + code + suffix.
inline constexpr std::string_view customButtonLabelPrefix = "自定义按键 (";
inline constexpr std::string_view customButtonLabelSuffix = ")";
// A system symbol name, stored as a created binding's symbol.
inline constexpr std::string_view customButtonSymbol = "button.programmable";

// The warning row of a refused launch-at-login change.
inline constexpr std::string_view noCode = "—";
// The error description is appended directly after this prefix, which ends with a colon and a
// space.
inline constexpr std::string_view launchAtLoginFailed = "开机启动设置失败: ";

// Logging-profile badge and ordinary-key channel labels.
inline constexpr std::string_view profileRedacted = "已脱敏";
inline constexpr std::string_view profileInstalled = "已安装";
inline constexpr std::string_view profileVerified = "已验证";
inline constexpr std::string_view profileNotInstalled = "未安装";
inline constexpr std::string_view channelIohidHealthy = "IOHID 正常";
// The decoded log packet count goes between this prefix and channelLogRecoveredSuffix.
inline constexpr std::string_view channelLogRecoveredPrefix = "日志恢复 (";
inline constexpr std::string_view channelLogRecoveredSuffix = ")";
inline constexpr std::string_view channelRedacted = "已脱敏";
inline constexpr std::string_view channelReady = "已就绪";
inline constexpr std::string_view channelProfileInstalled = "已安装";
inline constexpr std::string_view channelListening = "监听中";
inline constexpr std::string_view channelNotRunning = "未运行";

// Accessibility status.
inline constexpr std::string_view accessibilityGranted = "已授权";
inline constexpr std::string_view accessibilityNeedsRestart = "需重启";
inline constexpr std::string_view accessibilityNotGranted = "未授权";

// The diagnostics summary, line by line.
namespace summary {
inline constexpr std::string_view title = "Tovaro 诊断摘要 (";
inline constexpr std::string_view titleEnd = ")";
inline constexpr std::string_view device = "设备: ";
inline constexpr std::string_view connected = " | 已连接: ";
inline constexpr std::string_view manufacturer = " | 厂商: ";
inline constexpr std::string_view hidVersion = "HID 版本: ";
inline constexpr std::string_view firmware = " | 固件: ";
inline constexpr std::string_view serial = " | 序列号: ";
inline constexpr std::string_view battery = "电量: ";
// Appended straight after the battery number, with no space.
inline constexpr std::string_view percent = "%";
inline constexpr std::string_view unknown = "未知";
inline constexpr std::string_view shortPacketBatch = " | 已知短包批次: ";
inline constexpr std::string_view ax = "辅助功能(AX): ";
inline constexpr std::string_view postEvent = " | 发送按键(PostEvent): ";
inline constexpr std::string_view atvv = " | 蓝牙 ATVV: ";
inline constexpr std::string_view capabilities = "ATVV 能力: ";
inline constexpr std::string_view virtualDevice = " | 虚拟声卡: ";
inline constexpr std::string_view notInstalled = "未安装";
// Opens a parenthesis that currentInput's leading ")" closes.
inline constexpr std::string_view builtInDriver = " (内置驱动: ";
inline constexpr std::string_view driverInstalled = "已装";
inline constexpr std::string_view driverMissing = "未装";
inline constexpr std::string_view currentInput = ") | 当前默认输入: ";
inline constexpr std::string_view autoSwitch = " | 自动切换: ";
// Opens a parenthesis that gain's leading ")" closes.
inline constexpr std::string_view fallback = " (回退: ";
inline constexpr std::string_view automatic = "自动";
inline constexpr std::string_view gain = ") | 增益: ";
// Follows the gain formatted with one decimal place.
inline constexpr std::string_view gainUnit = "×";
inline constexpr std::string_view audioPackets = " | 音频包数: ";
inline constexpr std::string_view streaming = " | 推流中: ";
inline constexpr std::string_view dcOffset = " | DC偏移: ";
inline constexpr std::string_view logStream = "log stream 运行: ";
inline constexpr std::string_view profileWasVerified = " | 描述文件曾验证: ";
inline constexpr std::string_view iohidPackets = " | IOHID 包数: ";
inline constexpr std::string_view decodedLogPackets = " | 解码日志包: ";
// Followed by the redacted packet count.
inline constexpr std::string_view redactedPackets = " | 脱敏包(<private>): ";
// One line per platform service of a desktop run (the backend in use, or why it is missing).
inline constexpr std::string_view platformService = "平台服务 · ";
// Appended only when a service needs attention; starts with a space so it follows the summary
// directly.
inline constexpr std::string_view platformServiceWarning = " (需处理)";
inline constexpr std::string_view configProblem = "配置文件 · ";
// The count in this header is literal text and does not follow summaryLogRows.
inline constexpr std::string_view recentSignals = "--- 最近 30 条信号 ---";
// Separates a row's raw hex from its event.
inline constexpr std::string_view arrow = " -> ";
} // namespace summary

} // namespace tovaro::viewModelTexts
