/*
 * A Qt widget that paints the keymap guide: a legend bar on top, and below it a diagram with
 * leader lines, the drawn remote, the volume side card and the callout cards, in that order.
 * Nothing is kept between frames; callouts and stage geometry are rebuilt from the view model on
 * each paint and each mouse event, and any change to the configuration, last active code, device
 * info or device name schedules a repaint. Mouse moves hit-test cards first and then drawn buttons
 * to set the hovered id, which lights cards and halos. A left-button release opens a quick editor
 * sheet in an overlay over the window, one at a time.
 */
#include "ui/qt/KeymapGuideStageView.h"

#include "model/KeymapCategory.h"
#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaKeycap.h"
#include "ui/kit/VeltaSurfaces.h"
#include "ui/kit/VeltaSymbols.h"
#include "ui/qt/KeymapCategoryColors.h"
#include "ui/qt/KeymapGuideTexts.h"
#include "ui/qt/KeymapQuickEditorSheet.h"
#include "ui/qt/PopoverText.h"
#include "ui/qt/SheetOverlay.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace tovaro {

namespace texts = keymapGuideTexts;
namespace rd = remoteDrawing;

namespace {

using Side = KeymapCalloutInfo::Side;

constexpr double keycapHeight = 20;
// Shared by each card's fill and its stroke so the two outlines line up.
constexpr double cardRadius = 12;

// The remote is light plastic in either appearance; its keys carry dark grey marks.
const QColor bodyTop = veltaColor(0xF7F9FD);
const QColor bodyBottom = veltaColor(0xE1E7F2);
const QColor keyFill = veltaColor(0xEEF2F8);
const QColor keyEdge = veltaColor(0x1E2952, 0.16);
const QColor keyMark = veltaColor(0x4D586E);
const QColor voiceKey = veltaColor(0x15171C);

QPainterPath circlePath(const QPointF& centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath pillPath(const QPointF& centre, double width, double height)
{
    QPainterPath path;
    QRectF box(centre.x() - width / 2, centre.y() - height / 2, width, height);
    // A corner radius of half the height gives fully round ends.
    path.addRoundedRect(box, height / 2, height / 2);
    return path;
}

// The drawn shape of a callout's button, in the diagram's coordinates.
QPainterPath buttonShape(const KeymapStageGeometry& g, const std::string& id)
{
    // Built from the same remoteDrawing constants paintRemote draws with, so hit-testing and halos
    // match the picture. Unknown ids get an empty path that contains no point.
    const double s = g.scale;
    if (id == "dpad") return circlePath(g.map(0, rd::ringY), rd::ringOuter * s);
    if (id == "ok") return circlePath(g.map(0, rd::ringY), rd::okRadius * s);
    if (id == "volume") {
        QPainterPath path;
        path.addRoundedRect(g.sideCard, 12, 12);
        return path;
    }
    if (id == "back") return circlePath(g.map(-rd::keyOffsetX, rd::rowBack), rd::keyRadius * s);
    if (id == "voice") return circlePath(g.map(rd::keyOffsetX, rd::rowBack), rd::keyRadius * s);
    if (id == "home") return circlePath(g.map(-rd::keyOffsetX, rd::rowHome), rd::keyRadius * s);
    if (id == "mute") return circlePath(g.map(rd::keyOffsetX, rd::rowHome), rd::keyRadius * s);
    if (id == "youtube") return pillPath(g.map(-rd::keyOffsetX, rd::rowApps), rd::pillWidth * s, rd::pillHeight * s);
    if (id == "netflix") return pillPath(g.map(rd::keyOffsetX, rd::rowApps), rd::pillWidth * s, rd::pillHeight * s);
    if (id == "power") return circlePath(g.map(-rd::keyOffsetX, rd::rowPower), rd::smallKeyRadius * s);
    if (id == "input") return circlePath(g.map(rd::keyOffsetX, rd::rowPower), rd::smallKeyRadius * s);
    return {};
}

const KeymapCalloutInfo* calloutByID(const std::vector<KeymapCalloutInfo>& callouts, std::string_view id)
{
    // A linear search that returns the first match; null when the id is absent.
    for (const auto& info : callouts)
        if (info.id == id) return &info;
    return nullptr;
}

void drawSymbol(QPainter& painter, std::string_view name, const QPointF& centre, double size, const QColor& color)
{
    paintVeltaSymbol(painter, name, QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size), color);
}

double textWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// A row of keycaps ending at `right`, vertically centred on `centreY`; returns its left edge.
double paintKeycapsRightAligned(QPainter& painter, const std::vector<std::string>& keycaps, double right,
    double centreY, const VeltaPalette& palette, VeltaKeycap::Tone tone, const QColor* solidFill)
{
    // Walks the keycaps from last to first, so the last one ends at right, with 4 points between
    // neighbours. The return adds back the trailing gap; with no keycaps it is right + 4.
    QFont font = veltaFont(10.2, QFont::DemiBold);
    double x = right;
    for (auto it = keycaps.rbegin(); it != keycaps.rend(); ++it) {
        QString text = qtText(*it);
        double width = veltaKeycapWidth(text, font, keycapHeight);
        QRectF key(x - width, centreY - keycapHeight / 2, width, keycapHeight);
        // The solid fill goes under the keycap, in a 5.5-radius shape, before paintVeltaKeycap
        // draws on top of it.
        if (solidFill) {
            QPainterPath shape;
            shape.addRoundedRect(key, 5.5, 5.5);
            painter.fillPath(shape, *solidFill);
        }
        paintVeltaKeycap(painter, key, text, font, palette, tone);
        x -= width + 4;
    }
    return x + 4;
}

} // namespace

KeymapGuideStageView::KeymapGuideStageView(
    RemoteBarViewModel& viewModel, const VeltaPalette& palette, ActionEditingServices services, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , palette_(palette)
    , services_(std::move(services))
{
    setObjectName("keymapStage");
    // Without mouse tracking, move events would arrive only while a button is held, and hover
    // would not work.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(760, 420);
    // Each observed change only schedules a repaint; the callouts themselves are rebuilt while
    // painting.
    auto redraw = [this] { update(); };
    subscriptions_.add(viewModel_.config.observe([redraw](const auto&) { redraw(); }));
    subscriptions_.add(viewModel_.lastActiveCode.observe([redraw](const auto&) { redraw(); }));
    subscriptions_.add(viewModel_.deviceInfo.observe([redraw](const auto&) { redraw(); }));
    subscriptions_.add(viewModel_.blackHoleDeviceName.observe([redraw](const auto&) { redraw(); }));
}

KeymapGuideStageView::~KeymapGuideStageView()
{
    // Cancelled first, so no observer fires into a widget that is being torn down.
    subscriptions_.cancelAll();
    if (auto* sheet = quickEditor()) {
        // The sheet lives in the window and goes a little later: it must not call back here.
        sheet->onClose = nullptr;
        sheet->onJumpToList = nullptr;
    }
    if (overlay_) overlay_->dismiss();
}

std::vector<KeymapCalloutInfo> KeymapGuideStageView::callouts() const
{
    // Built afresh on every call; each caller works on its own copy.
    return buildCalloutList(viewModel_.config.get(), viewModel_.blackHoleDeviceName.get(), services_.flavour);
}

QRectF KeymapGuideStageView::legendRect() const
{
    return QRectF(paddingX, 0, width() - 2 * paddingX, legendHeight);
}

QRectF KeymapGuideStageView::diagramRect() const
{
    double top = legendHeight + legendGap;
    // Clamped at 0, so a widget shorter than the legend, gap and padding gets an empty diagram
    // instead of a negative height.
    return QRectF(paddingX, top, width() - 2 * paddingX, std::max(0.0, height() - top - paddingBottom));
}

KeymapStageGeometry KeymapGuideStageView::stageGeometry() const
{
    QRectF diagram = diagramRect();
    return KeymapStageGeometry::compute(diagram.width(), diagram.height());
}

QRectF KeymapGuideStageView::cardRect(const std::string& id) const
{
    auto all = callouts();
    const KeymapCalloutInfo* info = calloutByID(all, id);
    if (!info) return {};
    // Stage geometry is in diagram coordinates; shifting by the diagram's top-left gives widget
    // coordinates.
    return stageGeometry().cardRect(*info).translated(diagramRect().topLeft());
}

QPointF KeymapGuideStageView::buttonPoint(const std::string& id) const
{
    KeymapStageGeometry g = stageGeometry();
    // The d-pad point sits on the ring, halfway between the OK key's edge and the ring's rim:
    // design y 140 − 62 = 78. The centre of the ring's bounds would fall on the OK key instead.
    QPointF point = id == "dpad" ? g.map(0, rd::ringY - (rd::ringOuter + rd::okRadius) / 2)
                                 : buttonShape(g, id).boundingRect().center();
    return point + diagramRect().topLeft();
}

std::optional<std::string> KeymapGuideStageView::calloutAt(const QPointF& point) const
{
    KeymapStageGeometry g = stageGeometry();
    // Cards are tested before buttons, so a card over the drawing wins.
    QPointF local = point - diagramRect().topLeft();
    auto all = callouts();
    for (const auto& info : all)
        if (g.cardRect(info).contains(local)) return info.id;
    // The OK key sits inside the ring: it is looked at first.
    if (buttonShape(g, "ok").contains(local)) return std::string("ok");
    for (const auto& info : all)
        if (info.id != "ok" && buttonShape(g, info.id).contains(local)) return info.id;
    return std::nullopt;
}

void KeymapGuideStageView::setHovered(std::optional<std::string> id)
{
    // Moving within the same target does nothing, so the cursor is not reset and no repaint is
    // scheduled.
    if (id == hoveredID_) return;
    hoveredID_ = std::move(id);
    if (hoveredID_)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

void KeymapGuideStageView::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(calloutAt(event->position()));
}

void KeymapGuideStageView::leaveEvent(QEvent*)
{
    setHovered(std::nullopt);
}

void KeymapGuideStageView::mouseReleaseEvent(QMouseEvent* event)
{
    // Only left-button releases count, and a release off every card and button opens nothing.
    if (event->button() != Qt::LeftButton) return;
    auto id = calloutAt(event->position());
    if (!id) return;
    auto all = callouts();
    if (const KeymapCalloutInfo* info = calloutByID(all, *id)) openEditor(editGroup(*info));
}

KeymapQuickEditorSheet* KeymapGuideStageView::quickEditor() const
{
    // The cast relies on openEditor presenting a KeymapQuickEditorSheet.
    return overlay_ ? static_cast<KeymapQuickEditorSheet*>(overlay_->sheet()) : nullptr;
}

void KeymapGuideStageView::openEditor(const KeymapEditGroup& group)
{
    // At most one quick editor.
    if (overlay_) overlay_->dismiss();
    editingGroup_ = group;
    auto* sheet = new KeymapQuickEditorSheet(viewModel_, palette_, group, services_);
    sheet->onClose = [this] { closeEditor(); };
    // The editor closes before the jump is handed on; onJumpToList is optional.
    sheet->onJumpToList = [this](const std::string& code) {
        closeEditor();
        if (onJumpToList) onJumpToList(code);
    };
    overlay_ = SheetOverlay::present(window(), sheet, palette_);
    // Escape on the overlay is passed to the sheet, which decides what to do with it.
    overlay_->onEscape = [sheet] { sheet->escape(); };
    update();
}

void KeymapGuideStageView::closeEditor()
{
    // With no editor open, this only clears the state and schedules a repaint.
    editingGroup_.reset();
    if (overlay_) overlay_->dismiss();
    overlay_ = nullptr;
    update();
}

// --- Painting ----------------------------------------------------------------------------------

void KeymapGuideStageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintStage(painter);
}

void KeymapGuideStageView::paintStage(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    auto all = callouts();
    paintLegend(painter, all);

    QRectF diagram = diagramRect();
    // The same computation as stageGeometry, done once here and shared by every part painted
    // below.
    KeymapStageGeometry g = KeymapStageGeometry::compute(diagram.width(), diagram.height());
    painter.save();
    // From here on the painter works in diagram coordinates, the ones KeymapStageGeometry returns.
    painter.translate(diagram.topLeft());
    const auto& active = viewModel_.lastActiveCode.get();
    // Lines are painted first so the remote and the cards cover their ends.
    for (const auto& info : all) paintLine(painter, g, info, isCardActive(info, active, hoveredID_));
    paintRemote(painter, g, all);
    // The side card is painted over the remote's rocker.
    if (const KeymapCalloutInfo* volume = calloutByID(all, "volume")) paintSideCard(painter, g, *volume);
    for (const auto& info : all) paintCard(painter, g.cardRect(info), info, isCardActive(info, active, hoveredID_));
    painter.restore();
}

void KeymapGuideStageView::paintLegend(QPainter& painter, const std::vector<KeymapCalloutInfo>&) const
{
    QRectF bar = legendRect();
    paintVeltaCard(painter, bar, palette_, 13, false);
    painter.save();
    QFont labelFont = veltaFont(10.5, QFont::Medium);
    QFont keyFont = veltaFont(9.6, QFont::DemiBold);
    double x = bar.left() + 14;
    double midY = bar.center().y();
    // Draws one run of text at the running x and moves x past it, so each item follows the
    // previous one.
    auto text = [&](const QString& value, const QColor& color, const QFont& font) {
        painter.setFont(font);
        painter.setPen(color);
        double width = textWidth(font, value);
        painter.drawText(QRectF(x, bar.top(), width + 1, bar.height()), Qt::AlignVCenter | Qt::AlignLeft, value);
        x += width;
    };
    // One 6-point dot and a label per category, in allCases order, with 5 points before each label
    // and 14 points after it.
    for (KeymapCategory category : allCases<KeymapCategory>()) {
        auto colors = KeymapCategoryColors::of(category, palette_);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.accent);
        painter.drawEllipse(QRectF(x, midY - 3, 6, 6));
        x += 6 + 5;
        text(qtText(label(category)), palette_.inkSecondary, labelFont);
        x += 14;
    }
    x += 4;
    auto keys = legendKeys(viewModel_.config.get(), services_.flavour);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Items after the first are preceded by a dot with 6 points on either side.
        if (i > 0) {
            x += 6;
            text(qtText(texts::legendDot), palette_.inkMuted, labelFont);
            x += 6;
        }
        text(qtText(keys[i].title), palette_.inkSecondary, labelFont);
        x += 5;
        for (const auto& cap : keys[i].keycaps) {
            QString capText = qtText(cap);
            double width = veltaKeycapWidth(capText, keyFont, 18);
            paintVeltaKeycap(
                painter, QRectF(x, midY - 9, width, 18), capText, keyFont, palette_, VeltaKeycap::Tone::normal);
            x += width + 3;
        }
        x += 2;
        text(qtText(keys[i].role), palette_.inkMuted, labelFont);
    }
    painter.restore();
}

void KeymapGuideStageView::paintRemote(
    QPainter& painter, const KeymapStageGeometry& g, const std::vector<KeymapCalloutInfo>& all) const
{
    const double s = g.scale;
    QRectF body = g.remoteRect();
    painter.save();

    // The soft glow behind the remote.
    if (!palette_.highContrast) {
        QPointF centre(g.cx, g.remoteTop + g.remoteHeight / 2);
        double rx = 2.15 * KeymapStageGeometry::designWidth * s / 2;
        double ry = 0.94 * g.remoteHeight / 2;
        QColor glow = palette_.dark ? veltaColor(0x4C5B88, 0.20) : veltaColor(0xFFFFFF, 0.72);
        double blur = palette_.dark ? 28 : 16;
        painter.save();
        painter.translate(centre);
        // Scaling y by ry/rx squashes the circular gradient into an ellipse rx wide and ry tall;
        // the blur widens it outward.
        painter.scale(1, ry / rx);
        QRadialGradient gradient(QPointF(0, 0), rx + blur);
        gradient.setColorAt(0, glow);
        // The glow stays solid out to rx − blur and fades to clear at rx + blur. With rx 120.9 and
        // blur 16, the fade starts at 0.766 of the radius; max guards a small rx.
        gradient.setColorAt(std::max(0.0, (rx - blur) / (rx + blur)), glow);
        gradient.setColorAt(1, veltaOpacity(glow, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(QPointF(0, 0), rx + blur, rx + blur);
        painter.restore();
    }

    // The volume rocker on the right edge.
    QRectF rocker(body.right() - 2 * s, g.map(0, rd::rockerY - 56).y(), 8 * s, 112 * s);
    painter.setPen(Qt::NoPen);
    painter.setBrush(veltaColor(0xC9D1E1));
    // Painted before the body: the rocker starts 2 design units inside the right edge and is 8
    // wide, so the body covers all but 6 units of it. It is centred on rockerY.
    painter.drawRoundedRect(rocker, 3 * s, 3 * s);

    // The body.
    QPainterPath shape;
    // A radius of 46% of the width, nearly half, makes the top and bottom almost semicircular.
    double radius = body.width() * 0.46;
    shape.addRoundedRect(body, radius, radius);
    // The drop shadow is the same shape moved 3 points down and painted before the body.
    painter.fillPath(shape.translated(0, 3), veltaOpacity(palette_.shadowStrong, palette_.dark ? 0.55 : 0.35));
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, bodyTop);
    fill.setColorAt(1, bodyBottom);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(palette_.dark ? veltaColor(0xFFFFFF, 0.35) : veltaColor(0x1E2952, 0.14), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    const auto& activeCode = viewModel_.lastActiveCode.get();
    // halo runs before each key is drawn, so the key covers the middle and only a 3-point ring
    // shows around it. It skips volume, whose highlight is the side card, and skips inactive
    // callouts.
    auto halo = [&](const std::string& id) {
        const KeymapCalloutInfo* info = calloutByID(all, id);
        if (!info || id == "volume") return;
        if (!isCardActive(*info, activeCode, hoveredID_)) return;
        QColor accent = KeymapCategoryColors::of(info->category, palette_).accent;
        QPainterPath path = buttonShape(g, id);
        painter.save();
        painter.setBrush(veltaOpacity(accent, 0.16));
        painter.setPen(QPen(accent, 2.2));
        QRectF box = path.boundingRect().adjusted(-3, -3, 3, 3);
        // The two pill keys get a rounded halo; every other key gets an ellipse.
        if (id == "youtube" || id == "netflix")
            painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        else
            painter.drawEllipse(box);
        painter.restore();
    };

    // Direction ring with its OK key and chevrons.
    QPointF ringCentre = g.map(0, rd::ringY);
    halo("dpad");
    QRadialGradient ringFill(ringCentre, rd::ringOuter * s);
    ringFill.setColorAt(0, veltaColor(0xF4F7FC));
    ringFill.setColorAt(1, veltaColor(0xE2E8F2));
    painter.setBrush(ringFill);
    painter.setPen(QPen(keyEdge, 1));
    painter.drawEllipse(ringCentre, rd::ringOuter * s, rd::ringOuter * s);
    const char* chevrons[] = {"chevron.up", "chevron.down", "chevron.left", "chevron.right"};
    const char* codes[] = {"0x0042", "0x0043", "0x0044", "0x0045"};
    // 62 design units puts each chevron midway between the OK key's edge (38) and the ring's rim
    // (86).
    const QPointF offsets[] = {{0, -62}, {0, 62}, {-62, 0}, {62, 0}};
    const KeymapCalloutInfo* dpad = calloutByID(all, "dpad");
    for (int i = 0; i < 4; ++i) {
        // Only the chevron of the exact code last reported takes the accent; hovering lights the
        // ring's halo but leaves the chevrons grey.
        bool pressed = activeCode == codes[i];
        QColor mark = pressed && dpad ? KeymapCategoryColors::of(dpad->category, palette_).accent : keyMark;
        drawSymbol(painter, chevrons[i], ringCentre + offsets[i] * s, std::max(9.0, 22 * s), mark);
    }
    halo("ok");
    painter.setBrush(veltaColor(0xF8FAFD));
    painter.setPen(QPen(keyEdge, 1));
    painter.drawEllipse(ringCentre, rd::okRadius * s, rd::okRadius * s);
    painter.setPen(veltaColor(0x8A94A8));
    painter.setFont(veltaFont(std::max(7.5, 17 * s), QFont::DemiBold));
    // The OK text box is a fixed 60 × 24 points around the centre and does not scale.
    painter.drawText(QRectF(ringCentre.x() - 30, ringCentre.y() - 12, 60, 24), Qt::AlignCenter, qtText(texts::okKey));

    // Draws the halo, then the disc, then the symbol. The black style gives a white symbol, and an
    // empty symbol leaves a plain disc.
    auto roundKey = [&](const std::string& id, double x, double y, double r, std::string_view symbol, bool black) {
        halo(id);
        QPointF centre = g.map(x, y);
        painter.setBrush(black ? voiceKey : keyFill);
        painter.setPen(QPen(black ? veltaColor(0x000000, 0.6) : keyEdge, 1));
        painter.drawEllipse(centre, r * s, r * s);
        if (!symbol.empty())
            drawSymbol(painter, symbol, centre, std::max(8.0, r * 0.95 * s), black ? QColor(Qt::white) : keyMark);
    };
    roundKey("back", -rd::keyOffsetX, rd::rowBack, rd::keyRadius, "arrow.left", false);
    roundKey("voice", rd::keyOffsetX, rd::rowBack, rd::keyRadius, "mic.fill", true);
    roundKey("home", -rd::keyOffsetX, rd::rowHome, rd::keyRadius, "house.fill", false);
    roundKey("mute", rd::keyOffsetX, rd::rowHome, rd::keyRadius, "speaker.slash.fill", false);

    auto pill = [&](const std::string& id, double x, std::string_view label, const QColor& color) {
        halo(id);
        QPointF centre = g.map(x, rd::rowApps);
        QRectF box(centre.x() - rd::pillWidth * s / 2, centre.y() - rd::pillHeight * s / 2, rd::pillWidth * s,
            rd::pillHeight * s);
        painter.setBrush(keyFill);
        painter.setPen(QPen(keyEdge, 1));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setPen(color);
        // Font sizes in the drawing scale with the remote but have minimums, so the text stays
        // readable on small stages.
        painter.setFont(veltaFont(std::max(6.5, 15 * s), QFont::Bold));
        painter.drawText(box, Qt::AlignCenter, qtText(label));
    };
    pill("youtube", -rd::keyOffsetX, texts::youtubeKey, veltaColor(0xE1261C));
    pill("netflix", rd::keyOffsetX, texts::netflixKey, veltaColor(0xC8101A));

    roundKey("power", -rd::keyOffsetX, rd::rowPower, rd::smallKeyRadius, "power", false);
    roundKey("input", rd::keyOffsetX, rd::rowPower, rd::smallKeyRadius, "rectangle.portrait.and.arrow.right", false);

    // The model label.
    QPointF labelCentre = g.map(0, rd::modelLabelY);
    painter.setPen(veltaColor(0x8A94A8));
    painter.setFont(veltaMonoFont(std::max(7.0, 15 * s)));
    // The model label changes with deviceInfo, which is one of the observed values that trigger a
    // repaint.
    painter.drawText(QRectF(labelCentre.x() - 80, labelCentre.y() - 10, 160, 20), Qt::AlignCenter,
        qtText(modelLabel(viewModel_.deviceInfo.get())));
    painter.restore();
}

void KeymapGuideStageView::paintSideCard(
    QPainter& painter, const KeymapStageGeometry& g, const KeymapCalloutInfo& volume) const
{
    const auto& activeCode = viewModel_.lastActiveCode.get();
    bool pressed = isCalloutPressed(volume, activeCode);
    bool active = isCardActive(volume, activeCode, hoveredID_);
    auto colors = KeymapCategoryColors::of(volume.category, palette_);
    QRectF card = g.sideCard;
    if (pressed) {
        QPointF centre = card.center();
        // A pressed rocker shrinks to 96% about its centre.
        card = QRectF(0, 0, card.width() * 0.96, card.height() * 0.96);
        card.moveCenter(centre);
    }
    painter.save();
    paintVeltaCard(painter, card, palette_, 12, true, active);
    painter.setBrush(Qt::NoBrush);
    // The stroke is stronger and 1.4 points wide while active, and a hairline otherwise.
    painter.setPen(QPen(active ? colors.cardStrokeStrong : colors.cardStrokeWeak, active ? 1.4 : palette_.hairline()));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.setPen(QPen(palette_.cardHairline, palette_.hairline()));
    painter.drawLine(QPointF(card.left() + 8, card.center().y()), QPointF(card.right() - 8, card.center().y()));
    double icon = std::clamp(card.width() * 0.34, 12.0, 22.0);
    // Each sign takes the accent only while its own code is the last reported one.
    auto mark = [&](const char* code) { return activeCode == code ? colors.accent : palette_.inkSecondary; };
    drawSymbol(painter, "plus", QPointF(card.center().x(), card.top() + card.height() * 0.25), icon, mark("0x00E9"));
    drawSymbol(painter, "minus", QPointF(card.center().x(), card.top() + card.height() * 0.75), icon, mark("0x00EA"));
    painter.restore();
}

void KeymapGuideStageView::paintLine(
    QPainter& painter, const KeymapStageGeometry& g, const KeymapCalloutInfo& info, bool active) const
{
    auto colors = KeymapCategoryColors::of(info.category, palette_);
    QRectF card = g.cardRect(info);
    // Lines leave from the card's inner edge: the right edge for left cards, the left edge for
    // right cards.
    QPointF start
        = info.side == Side::left ? QPointF(card.right(), card.center().y()) : QPointF(card.left(), card.center().y());
    QPointF end = g.buttonAnchor(info);
    bool side = info.id == "volume";
    // The volume line is slightly thinner than the others; active lines are thicker and fully
    // opaque.
    double width = side ? (active ? 2.1 : 1.2) : (active ? 2.3 : 1.4);
    QPen pen(veltaOpacity(colors.accent, active ? 1.0 : 0.72), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (info.dashedLine) pen.setDashPattern({3.0, 2.6});
    painter.save();
    painter.setPen(pen);
    painter.drawLine(start, end);
    double radius = active ? 4.2 : 3.3;
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(colors.accent);
    // A white-ringed dot marks where the line meets the card.
    painter.drawEllipse(start, radius, radius);
    painter.restore();
}

void KeymapGuideStageView::paintCard(
    QPainter& painter, const QRectF& rect, const KeymapCalloutInfo& info, bool active) const
{
    auto colors = KeymapCategoryColors::of(info.category, palette_);
    painter.save();
    paintVeltaCard(painter, rect, palette_, cardRadius, true, active);
    // In high contrast, an inactive card keeps the palette's plain border instead of the category
    // tint.
    QColor stroke = palette_.highContrast && !active ? palette_.cardBorder
        : active                                     ? colors.cardStrokeStrong
                                                     : colors.cardStrokeWeak;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(stroke, active ? 1.4 : palette_.hairline() * 2));
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);

    const double padX = 12;
    QRectF inner = rect.adjusted(padX, 7, -padX, -7);
    double lineTop = inner.top();

    // First line: eyebrow, tag, code label.
    QFont eyebrowFont = veltaFont(10.5, QFont::DemiBold);
    QFont codeFont = veltaMonoFont(9.5);
    QFont tagFont = veltaFont(9, QFont::DemiBold);
    QString code = qtText(info.codeLabel);
    // The code pill is the text width plus 6 points each side, pinned to the right end of the
    // first line.
    double codeWidth = textWidth(codeFont, code) + 12;
    QRectF codePill(inner.right() - codeWidth, lineTop, codeWidth, 15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.pillFill);
    painter.drawRoundedRect(codePill, 7.5, 7.5);
    painter.setPen(colors.pillText);
    painter.setFont(codeFont);
    painter.drawText(codePill, Qt::AlignCenter, code);

    QString eyebrow = qtText(info.eyebrow);
    double eyebrowRoom = codePill.left() - inner.left() - 6;
    double tagWidth = 0;
    if (info.tagText) tagWidth = textWidth(tagFont, qtText(*info.tagText)) + 12;
    // The eyebrow keeps its natural width when it fits. Otherwise it is cut to the room left after
    // the code pill, a 6-point gap and any tag with its 5-point gap, so the tag always follows
    // right after it.
    double eyebrowWidth = std::min(textWidth(eyebrowFont, eyebrow), eyebrowRoom - (tagWidth > 0 ? tagWidth + 5 : 0));
    painter.setFont(eyebrowFont);
    painter.setPen(colors.eyebrowColor);
    painter.drawText(QRectF(inner.left(), lineTop, eyebrowWidth + 1, 15), Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(eyebrowFont).elidedText(eyebrow, Qt::ElideRight, eyebrowWidth + 1));
    if (info.tagText) {
        QRectF tag(inner.left() + eyebrowWidth + 5, lineTop + 0.5, tagWidth, 14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(info.tagSolidBlack ? veltaColor(0x15171C) : colors.pillFill);
        painter.drawRoundedRect(tag, 7, 7);
        painter.setPen(info.tagSolidBlack ? QColor(Qt::white) : colors.pillText);
        painter.setFont(tagFont);
        painter.drawText(tag, Qt::AlignCenter, qtText(*info.tagText));
    }

    // Second line: title and keycaps.
    double titleCentre = inner.center().y() + (inner.height() > 44 ? 0.5 : 0);
    QColor solid = colors.accent;
    // Keycaps are drawn first, from the right, so the title gets whatever room they leave.
    double keysLeft = paintKeycapsRightAligned(painter, info.keycaps, inner.right(), titleCentre, palette_,
        info.badgeSolid ? VeltaKeycap::Tone::solidAccent : VeltaKeycap::Tone::normal,
        info.badgeSolid ? &solid : nullptr);
    QFont titleFont = veltaFont(13, QFont::DemiBold);
    painter.setFont(titleFont);
    painter.setPen(palette_.text);
    // Clamped at 0 so many keycaps leave the title empty instead of giving it a negative width.
    double titleRoom = std::max(0.0, keysLeft - 8 - inner.left());
    painter.drawText(QRectF(inner.left(), titleCentre - 10, titleRoom, 20), Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(titleFont).elidedText(qtText(info.title), Qt::ElideRight, titleRoom));

    // Third line: the subtitle.
    QFont subtitleFont = veltaFont(10.5);
    painter.setFont(subtitleFont);
    painter.setPen(palette_.inkMuted);
    // The subtitle sits in the last 14 points of the inner area and is elided to its full width.
    painter.drawText(QRectF(inner.left(), inner.bottom() - 14, inner.width(), 14), Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(subtitleFont).elidedText(qtText(info.subtitle), Qt::ElideRight, inner.width()));
    painter.restore();
}

} // namespace tovaro
