#pragma once

#include "input/RemoteDeviceInfo.h"
#include "model/AppConfig.h"
#include "model/DesktopFlavour.h"
#include "model/KeymapCalloutInfo.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

// What the keymap guide decides, as plain functions of the configuration and the remote's state:
// the eleven callout cards, which card is lit, the legend, the quick editor's choices and where
// everything lies on the stage.

// The first binding with that code; nullptr when the configuration has none.
const ButtonBinding* bindingFor(const AppConfig& config, std::string_view code);

// The eleven callouts in the guide's order (five on the left, six on the right), built afresh from
// the configuration on every redraw.
std::vector<KeymapCalloutInfo> buildCalloutList(
    const AppConfig& config, const std::optional<std::string>& blackHoleDeviceName, DesktopFlavour flavour);
// The same by id.
std::map<std::string, KeymapCalloutInfo> buildCallouts(
    const AppConfig& config, const std::optional<std::string>& blackHoleDeviceName, DesktopFlavour flavour);
KeymapEditGroup editGroup(const KeymapCalloutInfo& info);

// Lit while the remote reports one of its buttons (pressed), else while the pointer is on it.
bool isCalloutPressed(const KeymapCalloutInfo& info, const std::optional<std::string>& lastActiveCode);
bool isCardActive(const KeymapCalloutInfo& info, const std::optional<std::string>& lastActiveCode,
    const std::optional<std::string>& hoveredID);

// "G9N9N · 0x0110"; "G9N9N · 0x011B" before the remote said its version.
std::string modelLabel(const RemoteDeviceInfo& device);

struct LegendKey {
    std::string_view title;
    std::vector<std::string> keycaps;
    std::string role;
};
// The voice, back and home buttons as the legend names them.
std::vector<LegendKey> legendKeys(const AppConfig& config, DesktopFlavour flavour);

// --- Quick editor ----------------------------------------------------------------------------
// The code edited first: the group's first, or "voice" for a group without codes.
std::string firstCode(const KeymapEditGroup& group);
// The segment titles of a group of buttons ("上 ↑", "音量 +", or the code itself).
std::string segmentTitle(const std::string& code);
// The binding edited for a code; a button without one gets a fresh binding named by its code,
// which becomes real only when an edit is saved.
ButtonBinding quickEditorBinding(const AppConfig& config, const std::string& code);
// "≥ 550 ms".
std::string longPressSubtitle(std::int64_t longPressMs);
// The recorder target of an editor row: "guide-<code>-press" or "guide-<code>-long".
std::string guideRecorderTarget(const std::string& code, bool isLongPress);

// --- Stage geometry --------------------------------------------------------------------------
// The diagram of W × H points: the remote in a 248 × 856 design space scaled to fit (its height
// H − 12 kept within 350…504), the volume side card beside it, the callout cards flush with the
// diagram's edges at the heights of their buttons.
struct KeymapStageGeometry {
    static constexpr double designWidth = 248;
    static constexpr double designHeight = 856;
    static constexpr double minRemoteHeight = 350;
    static constexpr double maxRemoteHeight = 504;

    double width = 0;
    double height = 0;
    double cx = 0;
    double remoteHeight = 0;
    double scale = 0;
    double remoteTop = 0;
    double remoteWidth = 0;
    double railX = 0;
    QRectF sideCard;
    double cardWidth = 0;
    double cardHeight = 0;

    static KeymapStageGeometry compute(double width, double height);

    // A design-space point on the diagram.
    QPointF map(double x, double y) const { return {cx + x * scale, remoteTop + y * scale}; }
    QRectF remoteRect() const;
    // The card of a callout (by its id and side).
    QRectF cardRect(const KeymapCalloutInfo& info) const;
    // Where the callout's leader line ends on the drawing.
    QPointF buttonAnchor(const KeymapCalloutInfo& info) const;
};

// Design-space centres and sizes of the drawn buttons.
namespace remoteDrawing {
inline constexpr double ringY = 140;
inline constexpr double ringOuter = 86;
inline constexpr double okRadius = 38;
inline constexpr double keyOffsetX = 54;
inline constexpr double keyRadius = 30;
inline constexpr double rowBack = 310;
inline constexpr double rowHome = 432;
inline constexpr double rowApps = 554;
inline constexpr double rowPower = 676;
inline constexpr double smallKeyRadius = 23;
inline constexpr double pillWidth = 88;
inline constexpr double pillHeight = 38;
inline constexpr double modelLabelY = 796;
inline constexpr double rockerY = 172;
} // namespace remoteDrawing

} // namespace tovaro
