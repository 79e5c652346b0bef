/*
 * Holds every user-visible string of the settings window as inline constexpr string_views, grouped
 * by the area that shows them. Because they are inline constexpr, each constant has a single
 * definition shared by all translation units and needs no allocation. Names ending in Symbol, and
 * a few others such as chevronRight, hold dotted symbol identifiers rather than wording. Fragments
 * that begin or end with a space are meant to be joined to numbers or other texts, so that spacing
 * is part of the value.
 */
#pragma once

#include <string_view>

// Every text of the settings window, exactly as the product words it. Page and section titles,
// symbols and keywords are the view model's.
namespace tovaro::settingsTexts {

// --- Icon rail ---------------------------------------------------------------------------------
inline constexpr std::string_view restartMonitors = "重启监听";
// Symbol names like this one are identifiers, not wording; they stay in their dotted form beside
// the Chinese labels.
inline constexpr std::string_view restartSymbol = "arrow.clockwise";
// toLight and toDark each name the appearance the control would switch to, so only one of the pair
// fits at any moment.
inline constexpr std::string_view toLight = "切换浅色";
inline constexpr std::string_view toDark = "切换深色";
inline constexpr std::string_view darkSymbol = "moon";
inline constexpr std::string_view lightSymbol = "sun.max";

// --- Overview ----------------------------------------------------------------------------------
inline constexpr std::string_view batchProfiles = "预设方案";
inline constexpr std::string_view batchProfilesSymbol = "square.stack.3d.up.fill";
// micStop and micStart are the two opposite wordings for one microphone action.
inline constexpr std::string_view micStop = "停止收音";
inline constexpr std::string_view micStart = "开启收音";
inline constexpr std::string_view more = "更多";
inline constexpr std::string_view moreSymbol = "ellipsis";
inline constexpr std::string_view openPreview = "用预览打开速查图";
inline constexpr std::string_view openPreviewSymbol = "arrow.up.forward.square";
inline constexpr std::string_view exportPNG = "导出高清 PNG…";
inline constexpr std::string_view exportPNGSymbol = "photo";
inline constexpr std::string_view exportSVG = "导出可编辑 SVG…";
inline constexpr std::string_view exportSVGSymbol = "doc.richtext";
inline constexpr std::string_view importJSON = "导入配置 JSON…";
inline constexpr std::string_view importJSONSymbol = "square.and.arrow.down";
inline constexpr std::string_view exportJSON = "导出配置 JSON…";
inline constexpr std::string_view exportJSONSymbol = "square.and.arrow.up";
inline constexpr std::string_view pulseDevice = "设备";
// connected and disconnected are the two states of the same status text.
inline constexpr std::string_view connected = "已连接";
inline constexpr std::string_view disconnected = "未连接";
inline constexpr std::string_view streamingInput = "正在收音";
inline constexpr std::string_view defaultInput = "默认输入";
// Unlike the labels around it, this value is a device name and is not worded in Chinese.
inline constexpr std::string_view virtualMicFallback = "Vendrel Remote Mic";
inline constexpr std::string_view longPressThreshold = "长按阈值";
// Has no leading space, unlike msSuffix in the controls section, which starts with one so it can
// follow a number directly.
inline constexpr std::string_view milliseconds = "ms";
inline constexpr std::string_view mappingToggle = "映射";
inline constexpr std::string_view airMouseToggle = "飞鼠";
inline constexpr std::string_view permissionShortfall = "权限不足";
inline constexpr std::string_view shieldSymbol = "shield";

// --- Mappings ----------------------------------------------------------------------------------
inline constexpr std::string_view countSeparator = " / ";
inline constexpr std::string_view countSuffix = " 颗按键";
// Has the same text as channelAll, but the two are separate constants: editing one leaves the
// other unchanged.
inline constexpr std::string_view filterAll = "全部";
inline constexpr std::string_view filterCore = "核心";
inline constexpr std::string_view filterNav = "导航";
inline constexpr std::string_view filterMedia = "媒体";
inline constexpr std::string_view filterSys = "系统";
inline constexpr std::string_view searchButtons = "搜索按键";
inline constexpr std::string_view searchSymbol = "magnifyingglass";
inline constexpr std::string_view clearSymbol = "xmark.circle.fill";
// Shows the same "/" key that SettingsWindowView::keyPressEvent answers by focusing the search
// field. If that key changes, this keycap text must change with it.
inline constexpr std::string_view searchKeycap = "/";
inline constexpr std::string_view importButton = "导入 JSON";
inline constexpr std::string_view exportButton = "导出 JSON";
inline constexpr std::string_view configFolder = "配置目录";
inline constexpr std::string_view resetDefaults = "恢复默认";
// Its wording asks for a second click, so it only fits a reset control that needs a confirming
// click.
inline constexpr std::string_view resetDefaultsQuestion = "再点一次恢复默认";
inline constexpr std::string_view noticeUndoAction = "撤销";
inline constexpr std::string_view noticeNoAccessibility = "缺少辅助功能权限";
inline constexpr std::string_view noticeRelaunch = "辅助功能需重启生效";
inline constexpr std::string_view noticeBluetooth = "缺少蓝牙权限";
// The number 14 is written into this text and into metricKeyChannel rather than taken from a
// count, so the two must be edited together.
inline constexpr std::string_view noticeProfile = "14 颗普通键需蓝牙日志描述文件";
inline constexpr std::string_view noticeAction = "前往处理";
// Ends with a full-width colon and no space, so a file name can follow directly.
// noticeConfigMoreSuffix starts with its own space for appending after such a list.
inline constexpr std::string_view noticeConfigPrefix = "配置文件有误，已略过：";
inline constexpr std::string_view noticeConfigMoreSuffix = " 等";
inline constexpr std::string_view noticeConfigAction = "显示文件";
inline constexpr std::string_view chevronRight = "chevron.right";
inline constexpr std::string_view columnButton = "物理按键";
inline constexpr std::string_view columnPress = "单击动作";
// The parenthesis opens in this prefix and closes in columnLongPressSuffix, so a number must go
// between them: 500 gives "长按（≥ 500 ms）".
inline constexpr std::string_view columnLongPressPrefix = "长按（≥ ";
inline constexpr std::string_view columnLongPressSuffix = " ms）";
inline constexpr std::string_view columnOperations = "操作";
inline constexpr std::string_view noMatch = "无匹配按键";
// A fixed caption joining a protocol name and an identifier with a middle dot; it is not built
// from any value.
inline constexpr std::string_view voiceCaption = "ATVV · AB5E0004";
inline constexpr std::string_view testPress = "模拟执行单击";
inline constexpr std::string_view playSymbol = "play.fill";

// --- Diagnostics -------------------------------------------------------------------------------
inline constexpr std::string_view metricConnection = "连接";
inline constexpr std::string_view metricChip = "芯片 / 版本";
inline constexpr std::string_view metricFirmware = "固件 / 电量";
inline constexpr std::string_view metricProtocol = "ATVV 协议";
inline constexpr std::string_view metricIohid = "IOHID 包";
inline constexpr std::string_view metricDecoded = "BTLE 解码";
inline constexpr std::string_view metricRedacted = "脱敏短包";
inline constexpr std::string_view metricAudio = "音频包 / DC 偏移";
// A single dash, used where there is no value to show.
inline constexpr std::string_view none = "—";
// Spaced on both sides. pairedPrefix writes the same separator into its own text, so changing
// joiner does not change that prefix.
inline constexpr std::string_view joiner = " · ";
inline constexpr std::string_view percent = "%";
// Ends with a space so the offset value can follow directly.
inline constexpr std::string_view dcBadgePrefix = "DC ";
inline constexpr std::string_view warningSymbol = "exclamationmark.triangle";
inline constexpr std::string_view audioSettings = "音频设置";
inline constexpr std::string_view channelAll = "全部";
inline constexpr std::string_view channelIohid = "IOHID";
inline constexpr std::string_view channelBtle = "BTLE";
inline constexpr std::string_view channelAtvv = "ATVV";
inline constexpr std::string_view channelSystem = "系统";
inline constexpr std::string_view copyReport = "复制诊断报告";
inline constexpr std::string_view copySymbol = "doc.on.doc";
inline constexpr std::string_view copiedSymbol = "checkmark";
inline constexpr std::string_view clearLog = "清空日志";
inline constexpr std::string_view clearSymbolTrash = "trash";
inline constexpr std::string_view restartAll = "重启全部监听";
inline constexpr std::string_view columnTime = "时间";
inline constexpr std::string_view columnChannel = "通道";
inline constexpr std::string_view columnCode = "键码";
inline constexpr std::string_view columnRaw = "原始报文";
inline constexpr std::string_view columnEvent = "事件";
inline constexpr std::string_view columnSummary = "动作 / 摘要";
// Starts with a space so it can follow a row count directly.
inline constexpr std::string_view rowCountSuffix = " 条";
inline constexpr std::string_view waitingForSignals = "等待遥控器信号";
inline constexpr std::string_view waitingSymbol = "antenna.radiowaves.left.and.right";

// --- Settings page -----------------------------------------------------------------------------
inline constexpr std::string_view searchSettings = "搜索设置";
inline constexpr std::string_view groupAudio = "音频与交互";
inline constexpr std::string_view groupSystem = "系统与安全";
inline constexpr std::string_view recheck = "重新检测";

// Audio section.
inline constexpr std::string_view cardBridge = "虚拟麦克风桥接";
inline constexpr std::string_view rowDriver = "虚拟麦驱动";
inline constexpr std::string_view driverWorking = "处理中…";
inline constexpr std::string_view driverReady = "已就绪";
inline constexpr std::string_view driverReloading = "重载中";
inline constexpr std::string_view driverCompatible = "兼容模式";
inline constexpr std::string_view driverMissing = "未安装";
inline constexpr std::string_view reinstall = "重装";
inline constexpr std::string_view uninstall = "卸载";
inline constexpr std::string_view installDriver = "一键安装";
inline constexpr std::string_view installingDriver = "安装中…";
inline constexpr std::string_view rowBridgePrefix = "遥控器麦克风 → ";
inline constexpr std::string_view virtualMicShort = "虚拟麦";
inline constexpr std::string_view rowHandsFree = "短按免提开麦";
inline constexpr std::string_view rowLiveTest = "实时收音测试";
inline constexpr std::string_view testMic = "测试开麦";
inline constexpr std::string_view cardDefaultInput = "系统默认输入切换";
inline constexpr std::string_view rowAutoSwitchPrefix = "开麦自动切至 ";
inline constexpr std::string_view rowFallback = "停麦回退麦克风";
// An identifier rather than display text. fallbackAuto, on the next line, is its visible label,
// and the two change independently.
inline constexpr std::string_view fallbackAutoID = "auto";
inline constexpr std::string_view fallbackAuto = "自动 (优先 Wireless Mic Rx)";
inline constexpr std::string_view cardDecoding = "解码与增益";
inline constexpr std::string_view rowGain = "输入增益";
inline constexpr std::string_view rowNibble = "ADPCM 半字节序";
// highNibble and lowNibble are the two choices offered under rowNibble.
inline constexpr std::string_view highNibble = "高 nibble 先";
inline constexpr std::string_view lowNibble = "低 nibble 先";

// Controls section.
inline constexpr std::string_view cardRunState = "运行状态";
inline constexpr std::string_view rowMappingEnabled = "启用按键映射";
inline constexpr std::string_view rowMouseMode = "方向键飞鼠模式";
inline constexpr std::string_view cardFeel = "触发手感";
inline constexpr std::string_view rowLongPress = "长按触发阈值";
// The spaced form of milliseconds, for appending straight after a number.
inline constexpr std::string_view msSuffix = " ms";

// Permissions section.
inline constexpr std::string_view metricCore = "核心权限";
inline constexpr std::string_view metricComponents = "系统组件";
inline constexpr std::string_view metricKeyChannel = "14 键通道";
// A fixed denominator of 2 written into the text; if the counted total changes, this string must
// be edited.
inline constexpr std::string_view ofTwo = " / 2";
inline constexpr std::string_view cardPermissions = "系统权限";
inline constexpr std::string_view required = "必需";
inline constexpr std::string_view rowAccessibility = "辅助功能";
// Rates and counts in the hint texts are part of the wording and are not computed from any
// setting.
inline constexpr std::string_view hintAccessibility
    = "向当前前台应用发送快捷键、组合修饰键、媒体键与 60 Hz 飞鼠光标点击。";
inline constexpr std::string_view systemSettings = "系统设置";
inline constexpr std::string_view relaunchToApply = "重启生效";
inline constexpr std::string_view grant = "授权";
inline constexpr std::string_view rowBluetooth = "蓝牙";
inline constexpr std::string_view hintBluetooth
    = "通过 CoreBluetooth 连接遥控器 ATVV 服务，接收语音键事件与 16/8 kHz ADPCM 音频流。";
inline constexpr std::string_view goGrant = "去授权";
inline constexpr std::string_view bluetoothPrivacy = "蓝牙隐私";
inline constexpr std::string_view rowInputMonitoring = "输入监控";
inline constexpr std::string_view packetsSuffix = " 包";
inline constexpr std::string_view hintInputMonitoring
    = "仅原版 Google G9N9N (0x0110 / FW 26.2) 通过 IOHID 直读普通按键时需要；0x011B 短报文批次可不开启。";
inline constexpr std::string_view cardComponents = "系统组件";
inline constexpr std::string_view rowProfile = "蓝牙描述文件";
inline constexpr std::string_view tagShortPackets = "短包批次";
inline constexpr std::string_view hintProfile
    = "仅针对 com.apple.bluetooth 开启内存 Debug 与非脱敏日志（不强制落盘），用于恢复 macOS BTLEServer 丢弃的 0x011B / "
      "26.0 / 26.7 短按键报文；原版 0x0110 无需安装。";
inline constexpr std::string_view deviceManagement = "设备管理";
inline constexpr std::string_view installProfile = "安装…";
inline constexpr std::string_view finder = "Finder";
inline constexpr std::string_view tagVoiceOptional = "语音可选";
inline constexpr std::string_view hintDriver
    = "内置零 GPL CoreAudio HAL 驱动（VendrelVirtualMic.driver），用于把遥控器语音送入听写/会议软件；也兼容已有 "
      "BlackHole 2ch。本应用本身无需系统麦克风权限。";
inline constexpr std::string_view cardConnection = "连接与服务";
inline constexpr std::string_view rowPairing = "蓝牙配对";
inline constexpr std::string_view pairedPrefix = "已连接 · ";
inline constexpr std::string_view pairingHint = "返回 + 主页键配对";
inline constexpr std::string_view rowSystemBluetooth = "系统蓝牙";
// Has the same text as rowSystemBluetooth, just as cardComponents matches metricComponents; each
// is a separate constant.
inline constexpr std::string_view systemBluetooth = "系统蓝牙";
inline constexpr std::string_view rowMonitors = "监听与进程";
inline constexpr std::string_view relaunchApp = "重启应用";

// General section.
inline constexpr std::string_view cardAppearance = "外观与启动";
inline constexpr std::string_view rowAppearance = "外观";
inline constexpr std::string_view rowLaunchAtLogin = "登录时自动启动";
inline constexpr std::string_view cardKeymap = "键位配置";
inline constexpr std::string_view rowConfigFile = "配置文件";
// A file name kept as written rather than translated wording.
inline constexpr std::string_view configFileHint = "mappings.json";
inline constexpr std::string_view importEllipsis = "导入…";
inline constexpr std::string_view exportEllipsis = "导出…";
inline constexpr std::string_view showInFinder = "在 Finder 显示";
inline constexpr std::string_view rowResetAll = "重置所有键位";

} // namespace tovaro::settingsTexts
