#pragma once

#include <string_view>

// Every text the microphone session and the default-input switching show or log, as the user
// reads them. Kept in one place so the wording is never retyped.
namespace tovaro::micSessionTexts {

// Signal-log codes.
inline constexpr std::string_view codeCapabilities = "CAPS";
inline constexpr std::string_view codeAudioStart = "MIC+";
inline constexpr std::string_view codeAudioStop = "MIC-";
inline constexpr std::string_view codeMic = "MIC";
inline constexpr std::string_view codeSegmentRestart = "MIC↻";
inline constexpr std::string_view codeSwitched = "MIC→";
inline constexpr std::string_view codeSwitchFailed = "MIC!";
inline constexpr std::string_view codeRestored = "MIC←";

// Voice monitor rows.
inline constexpr std::string_view capabilitiesNegotiated = "协商成功";
inline constexpr std::string_view streamOpened = "语音流开启"; // audio start from the remote (reason ≠ 0)
inline constexpr std::string_view hostMicReady = "主机开麦就绪"; // audio start after the host's mic open
inline constexpr std::string_view streamSeparator = " · stream=";
inline constexpr std::string_view streamEnded = "语音流结束";
inline constexpr std::string_view stopReasonPrefix = "reason=";
inline constexpr std::string_view stopPacketsPrefix = " · 本段 ";
inline constexpr std::string_view stopPacketsSuffix = " 包";

// Hands-free rows.
inline constexpr std::string_view handsFreeRawHex = "0C 00";
inline constexpr std::string_view outputTo = "输出到 ";
inline constexpr std::string_view openFailed = "开麦失败";
inline constexpr std::string_view openFailedHint = "未检测到虚拟麦克风（可在设置 → 音频一键安装内置驱动）";
inline constexpr std::string_view autoStop = "自动停麦";
inline constexpr std::string_view fiveMinuteCap = "达到 5 分钟省电上限";
inline constexpr std::string_view segmentRestart = "0x011B 分段续流";
inline constexpr std::string_view segmentRestartSummary = "绕过 60s 硬件断流 (~1.3s 空洞)";
inline constexpr std::string_view segmentRestartRawHex = "0D→0C";
inline constexpr std::string_view clientStoppedEvent = "录音结束自动停麦";
inline constexpr std::string_view clientStoppedSummary = "外部录音应用已停止";
inline constexpr std::string_view neverOpenedEvent = "无人录音自动停麦";
inline constexpr std::string_view neverOpenedSummary = "12 秒内无应用打开麦克风";

// Status line.
inline constexpr std::string_view micStopped = "遥控器麦克风已停止";
inline constexpr std::string_view micAutoStopped = "遥控器麦克风已自动停止";
inline constexpr std::string_view handsFreeStatusPrefix = "🎙 遥控器开麦 → ";
inline constexpr std::string_view defaultVirtualMicName = "Vendrel Remote Mic";

// Reasons of a default-input change, shown as the event of its row.
inline constexpr std::string_view reasonVoiceKey = "语音键切至虚拟麦";
inline constexpr std::string_view reasonAudioStart = "语音流切至虚拟麦";
inline constexpr std::string_view reasonShortcut = "快捷键联动开麦";
inline constexpr std::string_view reasonShortTap = "短按免提续开";
inline constexpr std::string_view reasonManual = "手动开麦";
inline constexpr std::string_view reasonOpenFailed = "开麦失败恢复桌面麦";
inline constexpr std::string_view reasonStreamEnded = "停麦恢复桌面麦";
inline constexpr std::string_view reasonLaunch = "启动恢复桌面麦";
inline constexpr std::string_view reasonConfigChanged = "切换回退桌面麦";
inline constexpr std::string_view reasonResetDefaults = "恢复默认切回桌面麦";
inline constexpr std::string_view reasonImported = "导入配置恢复桌面麦";
inline constexpr std::string_view reasonQuit = "退出恢复桌面麦";

// Default-input rows and names.
inline constexpr std::string_view previousDeviceUnknown = "原设备";
inline constexpr std::string_view arrow = " → ";
inline constexpr std::string_view switchFailed = "切换默认输入失败";
inline constexpr std::string_view switchFailedPrefix = "无法切至 ";
inline constexpr std::string_view previousVirtualMic = "虚拟麦克风";
inline constexpr std::string_view unknownDevice = "未知";

} // namespace tovaro::micSessionTexts
