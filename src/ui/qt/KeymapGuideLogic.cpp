/*
 * Turns the configuration into the keymap guide's eleven callout cards and places them on the
 * stage. buildCalloutList walks a fixed row table in order, looks up each row's first code with
 * bindingFor, and fills in the title, keycaps, subtitle and category. The d-pad, volume and voice
 * rows get their own wording, which depends on mouse mode, on whether the bindings equal a fixed
 * set of key codes or media keys, and on the microphone bridge settings. KeymapStageGeometry turns
 * a stage size into a scale and positions, and cardRect and buttonAnchor use the remoteDrawing
 * design coordinates to place each card and the end of its leader line.
 */
#include "ui/qt/KeymapGuideLogic.h"

#include "model/KeymapFormatter.h"
#include "model/RemoteButtonCatalog.h"
#include "ui/qt/KeymapGuideTexts.h"

#include <algorithm>

namespace tovaro {

namespace texts = keymapGuideTexts;

namespace {

using Side = KeymapCalloutInfo::Side;

// One fixed row per callout. codes are the buttons the card covers, and the first one supplies its
// binding. side picks the stage edge. defaultCategory goes to KeymapFormatter::category together
// with that binding.
struct CalloutRow {
    std::string_view id;
    std::vector<std::string> codes;
    std::string_view eyebrow;
    std::string_view codeLabel;
    KeymapCategory defaultCategory;
    Side side;
    bool dashedLine;
};

const std::vector<CalloutRow>& calloutRows()
{
    // The row order is the order of buildCalloutList's result: five left rows, then six right. The
    // voice row's code is the word "voice", not a hex code.
    static const std::vector<CalloutRow> rows{
        {"dpad", {"0x0042", "0x0043", "0x0044", "0x0045"}, texts::dpadEyebrow, texts::dpadCodeLabel,
            KeymapCategory::navigation, Side::left, true},
        {"back", {"0x0224"}, texts::backEyebrow, "0x0224", KeymapCategory::navigation, Side::left, false},
        {"home", {"0x0223"}, texts::homeEyebrow, "0x0223", KeymapCategory::navigation, Side::left, false},
        {"youtube", {"0x0077"}, texts::youtubeEyebrow, "0x0077", KeymapCategory::media, Side::left, false},
        {"power", {"0x019E"}, texts::powerEyebrow, "0x019E", KeymapCategory::system, Side::left, false},
        {"ok", {"0x0041"}, texts::okEyebrow, "0x0041", KeymapCategory::navigation, Side::right, false},
        {"volume", {"0x00E9", "0x00EA"}, texts::volumeEyebrow, texts::volumeCodeLabel, KeymapCategory::media,
            Side::right, false},
        {"voice", {"voice"}, texts::voiceEyebrow, texts::voiceCodeLabel, KeymapCategory::voxley, Side::right, false},
        {"mute", {"0x00E2"}, texts::muteEyebrow, "0x00E2", KeymapCategory::media, Side::right, false},
        {"netflix", {"0x0078"}, texts::netflixEyebrow, "0x0078", KeymapCategory::media, Side::right, false},
        {"input", {"0x0189"}, texts::inputEyebrow, "0x0189", KeymapCategory::system, Side::right, false},
    };
    return rows;
}

// Design-space heights of the cards' centres.
double cardDesignY(std::string_view id)
{
    // Only nine ids are listed, because cardRect places "ok" and "volume" from the rocker height.
    // The values equal the remoteDrawing rows (back 310 = rowBack, d-pad 140 = ringY), so each
    // card sits level with its button. An unknown id gets 0, the top of the remote.
    static const std::map<std::string_view, double> heights{{"dpad", 140}, {"back", 310}, {"home", 432},
        {"youtube", 554}, {"power", 676}, {"voice", 310}, {"mute", 432}, {"netflix", 554}, {"input", 676}};
    auto found = heights.find(id);
    return found == heights.end() ? 0 : found->second;
}

bool pressKeyCode(const AppConfig& config, std::string_view code, std::uint16_t keyCode)
{
    const ButtonBinding* binding = bindingFor(config, code);
    // A missing binding makes the check false, so a partly bound d-pad or rocker counts as custom.
    return binding && binding->press.keyCode == keyCode;
}

bool pressMedia(const AppConfig& config, std::string_view code, std::string_view media)
{
    const ButtonBinding* binding = bindingFor(config, code);
    return binding && binding->press.mediaKey == media;
}

std::string pressSummary(const AppConfig& config, std::string_view code, DesktopFlavour flavour)
{
    const ButtonBinding* binding = bindingFor(config, code);
    // An unbound direction or volume button shows the placeholder text instead of an empty
    // segment.
    return binding ? binding->press.summary(flavour) : std::string(texts::missing);
}

} // namespace

const ButtonBinding* bindingFor(const AppConfig& config, std::string_view code)
{
    // A linear scan. With duplicate codes, the earliest binding wins.
    auto found = std::find_if(config.bindings.begin(), config.bindings.end(),
        [&](const ButtonBinding& binding) { return binding.code == code; });
    return found == config.bindings.end() ? nullptr : &*found;
}

std::vector<KeymapCalloutInfo> buildCalloutList(
    const AppConfig& config, const std::optional<std::string>& blackHoleDeviceName, DesktopFlavour flavour)
{
    const bool mouse = config.mouseModeEnabled;
    // True only when all four d-pad buttons press exactly these key codes. Any other assignment
    // falls to the custom wording, which lists each direction.
    const bool arrows = pressKeyCode(config, "0x0042", 126) && pressKeyCode(config, "0x0043", 125)
        && pressKeyCode(config, "0x0044", 123) && pressKeyCode(config, "0x0045", 124);
    // The same test for the rocker: both volume buttons must send the named media keys.
    const bool systemVolume = pressMedia(config, "0x00E9", "volume_up") && pressMedia(config, "0x00EA", "volume_down");

    std::vector<KeymapCalloutInfo> callouts;
    for (const CalloutRow& row : calloutRows()) {
        KeymapCalloutInfo info;
        info.id = std::string(row.id);
        info.codes = row.codes;
        info.eyebrow = std::string(row.eyebrow);
        info.codeLabel = std::string(row.codeLabel);
        info.side = row.side;
        info.dashedLine = row.dashedLine;
        // Each card reads only its first code's binding here. The other d-pad and volume codes are
        // consulted only through pressKeyCode, pressMedia and pressSummary.
        const ButtonBinding* binding = bindingFor(config, row.codes.front());

        if (row.id == "dpad") {
            if (mouse) info.tagText = std::string(texts::airMouseTag);
            // Mouse mode is checked before the arrow test. In mouse mode the d-pad card also turns
            // to the system category, whatever its bindings say.
            info.title = std::string(mouse ? texts::airMouseTitle
                    : arrows               ? texts::arrowsTitle
                                           : texts::customDpadTitle);
            info.keycaps = {std::string(mouse ? texts::airMouseKeycap
                    : arrows                  ? texts::arrowsKeycap
                                              : texts::customKeycap)};
            // The custom subtitle joins four prefixed summaries in the order up, down, left,
            // right; a missing binding shows texts::missing.
            if (mouse)
                info.subtitle = std::string(texts::airMouseSubtitle);
            else if (arrows)
                info.subtitle = std::string(texts::arrowsSubtitle);
            else
                info.subtitle = std::string(texts::upPrefix) + pressSummary(config, "0x0042", flavour)
                    + std::string(texts::downPrefix) + pressSummary(config, "0x0043", flavour)
                    + std::string(texts::leftPrefix) + pressSummary(config, "0x0044", flavour)
                    + std::string(texts::rightPrefix) + pressSummary(config, "0x0045", flavour);
            info.category = mouse ? KeymapCategory::system : KeymapCategory::navigation;
        } else if (row.id == "volume") {
            if (mouse)
                info.title = std::string(texts::scrollTitle);
            else if (systemVolume)
                info.title = std::string(texts::systemVolumeTitle);
            else
                info.title = std::string(texts::volumeUpPrefix) + pressSummary(config, "0x00E9", flavour)
                    + std::string(texts::volumeDownPrefix) + pressSummary(config, "0x00EA", flavour);
            info.keycaps = {std::string(mouse ? texts::scrollKeycap
                    : systemVolume            ? texts::volumeKeycap
                                              : texts::customKeycap)};
            info.subtitle = std::string(mouse ? texts::scrollSubtitle : texts::volumeSubtitle);
            // The category comes from the first volume button's binding alone; the second button's
            // binding does not change it.
            info.category = KeymapFormatter::category(binding, KeymapCategory::media);
        } else {
            // An unbound button is formatted exactly like one bound to MappedAction::none().
            const MappedAction& press = binding ? binding->press : MappedAction::none();
            auto friendly = KeymapFormatter::friendlyPress(press, flavour);
            info.title = friendly.title;
            info.keycaps = friendly.keycaps;
            info.category = KeymapFormatter::category(binding, row.defaultCategory);
            std::optional<MappedAction> longPress = binding ? binding->longPress : std::nullopt;
            // The ok card has its own text for an empty long press; every other card uses the
            // shared no-long-press text.
            std::string_view fallback = row.id == "ok" ? texts::okFallback : texts::noLongPress;
            info.subtitle = KeymapFormatter::friendlyLongPress(longPress, fallback, flavour);
            if (row.id == "voice") {
                info.tagText = std::string(texts::voiceTag);
                info.tagSolidBlack = true;
                info.badgeSolid = KeymapFormatter::isVoxleyAction(press);
                // A long press that is absent or set to none frees the voice subtitle for the
                // microphone bridge: linked prefix, the given device name or a fallback, then auto
                // or manual switching. With the bridge off, it names the voice key.
                if (!longPress || longPress->kind == ActionKind::none) {
                    if (config.micBridgeEnabled)
                        info.subtitle = std::string(texts::linkedPrefix)
                            + blackHoleDeviceName.value_or(std::string(texts::loopbackFallback))
                            + std::string(texts::linkedSeparator)
                            + std::string(config.autoSwitchDefaultInput ? texts::autoSwitch : texts::manualSwitch);
                    else
                        info.subtitle = std::string(texts::voiceKey);
                } else {
                    // An empty fallback is enough, because this branch runs only when a real long
                    // press exists.
                    info.subtitle = KeymapFormatter::friendlyLongPress(longPress, "", flavour);
                }
            }
            if (row.id == "input" && mouse) info.tagText = std::string(texts::inputOnTag);
        }
        callouts.push_back(std::move(info));
    }
    return callouts;
}

std::map<std::string, KeymapCalloutInfo> buildCallouts(
    const AppConfig& config, const std::optional<std::string>& blackHoleDeviceName, DesktopFlavour flavour)
{
    std::map<std::string, KeymapCalloutInfo> byID;
    // emplace keeps the first of equal ids; the row table repeats none.
    for (auto& info : buildCalloutList(config, blackHoleDeviceName, flavour)) byID.emplace(info.id, std::move(info));
    return byID;
}

KeymapEditGroup editGroup(const KeymapCalloutInfo& info)
{
    return KeymapEditGroup{info.id, info.eyebrow, info.codes};
}

bool isCalloutPressed(const KeymapCalloutInfo& info, const std::optional<std::string>& lastActiveCode)
{
    // Compares the remote's last reported code with every code the card covers, so any of the four
    // d-pad buttons lights the d-pad card.
    return lastActiveCode && std::find(info.codes.begin(), info.codes.end(), *lastActiveCode) != info.codes.end();
}

bool isCardActive(const KeymapCalloutInfo& info, const std::optional<std::string>& lastActiveCode,
    const std::optional<std::string>& hoveredID)
{
    return isCalloutPressed(info, lastActiveCode) || hoveredID == info.id;
}

std::string modelLabel(const RemoteDeviceInfo& device)
{
    // A version below 1 means the remote has not reported one yet, so the fallback label is used.
    if (device.versionNumber < 1) return std::string(texts::modelFallback);
    return std::string(texts::modelPrefix) + device.versionHex();
}

std::vector<LegendKey> legendKeys(const AppConfig& config, DesktopFlavour flavour)
{
    std::vector<LegendKey> keys;
    // Fixed order: voice, back, home. Keycaps come from each press, and the role comes from
    // KeymapFormatter::shortRole, which also handles a missing binding.
    for (auto [title, code] : {std::pair{texts::legendVoice, std::string_view("voice")},
             std::pair{texts::legendBack, std::string_view("0x0224")},
             std::pair{texts::legendHome, std::string_view("0x0223")}}) {
        const ButtonBinding* binding = bindingFor(config, code);
        auto press = KeymapFormatter::friendlyPress(binding ? binding->press : MappedAction::none(), flavour);
        keys.push_back({title, press.keycaps, KeymapFormatter::shortRole(binding, flavour)});
    }
    return keys;
}

std::string firstCode(const KeymapEditGroup& group)
{
    // A group without codes still gets something to edit: the catalogue's voice code.
    return group.codes.empty() ? std::string(RemoteButtonCatalog::voiceCode) : group.codes.front();
}

std::string segmentTitle(const std::string& code)
{
    static const std::map<std::string_view, std::string_view> titles{{"0x0042", texts::up}, {"0x0043", texts::down},
        {"0x0044", texts::left}, {"0x0045", texts::right}, {"0x00E9", texts::volumeUp}, {"0x00EA", texts::volumeDown}};
    auto found = titles.find(code);
    // A code without a title, like any single-button card's code, is shown as it is.
    return found == titles.end() ? code : std::string(found->second);
}

ButtonBinding quickEditorBinding(const AppConfig& config, const std::string& code)
{
    // Returns a copy in both cases; the fresh binding is not added to config, so edits take effect
    // only once the caller saves them.
    if (const ButtonBinding* binding = bindingFor(config, code)) return *binding;
    return ButtonBinding{code, code, std::string(texts::placeholderSymbol), MappedAction::none(), std::nullopt};
}

std::string longPressSubtitle(std::int64_t longPressMs)
{
    return std::string(texts::longPressSubtitlePrefix) + std::to_string(longPressMs)
        + std::string(texts::longPressSubtitleSuffix);
}

std::string guideRecorderTarget(const std::string& code, bool isLongPress)
{
    // For example, code 0x0224 and a long press give "guide-0x0224-long".
    return "guide-" + code + "-" + (isLongPress ? "long" : "press");
}

// --- Geometry ----------------------------------------------------------------------------------

KeymapStageGeometry KeymapStageGeometry::compute(double width, double height)
{
    KeymapStageGeometry g;
    g.width = width;
    g.height = height;
    g.cx = width * 0.5;
    // The remote gets the height minus 12, kept within 350…504, and its scale is that over the
    // 856-unit design height: a 400-point stage gives 388 and a scale of about 0.453.
    g.remoteHeight = std::clamp(height - 12, minRemoteHeight, maxRemoteHeight);
    g.scale = g.remoteHeight / designHeight;
    // Centred vertically, but kept at least 4 points below the top when the minimum height makes
    // the remote taller than the stage.
    g.remoteTop = std::max((height - g.remoteHeight) * 0.5, 4.0);
    g.remoteWidth = designWidth * g.scale;
    const double s = g.scale;
    const double sideWidth = std::max(88 * s, 44.0);
    const double sideHeight = std::max(164 * s, 80.0);
    // The side-card rail starts 132 design units right of centre (the body's half-width is 124),
    // plus a gap of 24 units but at least 10 points. At scale 0.453 and width 900: 450 + 59.8 +
    // 10.9 = 520.7.
    g.railX = g.cx + 132 * s + std::max(24 * s, 10.0);
    // The side card is centred on the rocker's design height.
    const double sideCentreY = g.remoteTop + remoteDrawing::rockerY * s;
    g.sideCard = QRectF(g.railX, sideCentreY - sideHeight / 2, sideWidth, sideHeight);
    // One width serves every card: the narrower of the room left of the remote and the room right
    // of the side card, clamped to 210…334. With width 900 and scale 0.453, leftRoom is 367.5 and
    // rightRoom is 317.2, so cards are 317.2 wide.
    const double leftRoom = g.cx - 124 * s - std::max(58 * s, 24.0);
    const double rightRoom = width - (g.railX + sideWidth + std::max(40 * s, 18.0));
    g.cardWidth = std::clamp(std::min(leftRoom, rightRoom), 210.0, 334.0);
    // Height follows the scale, 122 units less 7.5, within 52…64: at scale 0.453 that is 47.8,
    // raised to 52.
    g.cardHeight = std::clamp(122 * s - 7.5, 52.0, 64.0);
    return g;
}

QRectF KeymapStageGeometry::remoteRect() const
{
    return QRectF(cx - remoteWidth / 2, remoteTop, remoteWidth, remoteHeight);
}

QRectF KeymapStageGeometry::cardRect(const KeymapCalloutInfo& info) const
{
    double centreY = 0;
    // The ok card sits above the volume card by its own height plus 8, or at 38 design units if
    // that is higher. It never comes closer to the top than half its height plus 2.
    if (info.id == "ok")
        centreY
            = std::max(std::min(remoteTop + remoteDrawing::rockerY * scale - cardHeight - 8, remoteTop + 38 * scale),
                cardHeight / 2 + 2);
    else if (info.id == "volume")
        centreY = remoteTop + remoteDrawing::rockerY * scale;
    else
        centreY = map(0, cardDesignY(info.id)).y();
    // Cards are flush with the stage edges: left cards start at x 0, and right cards end at width.
    double centreX = info.side == KeymapCalloutInfo::Side::left ? cardWidth / 2 : width - cardWidth / 2;
    return QRectF(centreX - cardWidth / 2, centreY - cardHeight / 2, cardWidth, cardHeight);
}

QPointF KeymapStageGeometry::buttonAnchor(const KeymapCalloutInfo& info) const
{
    using namespace remoteDrawing;
    const std::string& id = info.id;
    // Each anchor sits on its button's outer edge on the card's side: negative x for left cards,
    // positive x for right cards. The ok anchor lies on the OK key's upper right, 0.7 of its
    // radius each way, close to 45°.
    if (id == "dpad") return map(-ringOuter, ringY);
    if (id == "ok") return map(okRadius * 0.7, ringY - okRadius * 0.7);
    // The volume line ends at the side card's right edge, which faces the right-hand volume card.
    if (id == "volume") return QPointF(sideCard.right(), sideCard.center().y());
    if (id == "back") return map(-keyOffsetX - keyRadius, rowBack);
    if (id == "voice") return map(keyOffsetX + keyRadius, rowBack);
    if (id == "home") return map(-keyOffsetX - keyRadius, rowHome);
    if (id == "mute") return map(keyOffsetX + keyRadius, rowHome);
    if (id == "youtube") return map(-keyOffsetX - pillWidth / 2, rowApps);
    if (id == "netflix") return map(keyOffsetX + pillWidth / 2, rowApps);
    if (id == "power") return map(-keyOffsetX - smallKeyRadius, rowPower);
    if (id == "input") return map(keyOffsetX + smallKeyRadius, rowPower);
    // Unknown ids point at the design origin, the top centre of the remote.
    return map(0, 0);
}

} // namespace tovaro
