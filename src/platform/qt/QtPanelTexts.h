/*
 * Shared UI strings for the file and application panels, held as inline constexpr string_views so
 * every file that includes the header uses one definition with no start-up cost. The three filters
 * are written as a label followed by a glob in brackets, the form Qt file dialogs take as name
 * filters.
 */
#pragma once

#include <string_view>

// The titles and labels of the file and application panels, as the user reads them.
namespace tovaro::qtPanelTexts {

inline constexpr std::string_view importTitle = "导入配置 JSON";
inline constexpr std::string_view exportTitle = "导出配置 JSON";
inline constexpr std::string_view exportPNGTitle = "导出高清 PNG";
inline constexpr std::string_view exportSVGTitle = "导出可编辑 SVG";
inline constexpr std::string_view exportFileTitle = "导出";
inline constexpr std::string_view jsonFilter = "JSON (*.json)";
inline constexpr std::string_view pngFilter = "PNG (*.png)";
inline constexpr std::string_view svgFilter = "SVG (*.svg)";

inline constexpr std::string_view applicationTitle = "选择应用";
inline constexpr std::string_view applicationSearch = "搜索应用";
inline constexpr std::string_view applicationChoose = "选择";
inline constexpr std::string_view applicationCancel = "取消";
inline constexpr std::string_view noApplications = "未找到已安装的应用";

} // namespace tovaro::qtPanelTexts
