#pragma once

#include <string_view>

// What the Linux sound backend says in the signal log, as the user reads it.
namespace tovaro::linuxAudioTexts {

inline constexpr std::string_view codeServer = "AUD";
inline constexpr std::string_view codeLost = "AUD!";
inline constexpr std::string_view codeBack = "AUD+";

inline constexpr std::string_view usingServerPrefix = "声音服务器: ";
inline constexpr std::string_view noServerFallback = "未找到声音服务器,改用模拟音频";
inline constexpr std::string_view noServerRetrying = "声音服务器未响应,正在重试";
inline constexpr std::string_view simulated = "模拟音频";
inline constexpr std::string_view virtualMicMissing = "无法创建 Vendrel Remote Mic";

inline constexpr std::string_view serverLost = "声音服务器连接中断";
inline constexpr std::string_view serverLostSummary = "正在重新连接";
inline constexpr std::string_view serverBack = "已重新连接声音服务器";
inline constexpr std::string_view serverBackSummary = "Vendrel Remote Mic 已恢复";

} // namespace tovaro::linuxAudioTexts
