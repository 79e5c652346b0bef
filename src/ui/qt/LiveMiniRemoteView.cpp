/*
 * Draws the popover's mini remote tile and cross-fades between states. The static paintTile holds
 * no state: from a State and a palette it draws the shadow, the gradient, the highlight and the
 * rim, then the capsule with its ring and its key dots, each coloured by dotColor from the dots
 * table. The widget keeps the previous State in from_ and a progress in [0, 1] that fade_ drives.
 * setState swaps the states and starts the fade, and paintEvent paints the old tile fully with the
 * new one over it at that opacity.
 */
#include "ui/qt/LiveMiniRemoteView.h"

#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaMotion.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariantAnimation>

#include <cmath>

namespace tovaro {

namespace {

// Corner radius of the tile; the shadow layers grow it by half their spread so their corners stay
// concentric.
constexpr double radius = 15;
constexpr double capsuleWidth = 22;
constexpr double capsuleHeight = 48;
// Ring centre in capsule coordinates, where (0, 0) is the capsule's top-left corner; it sits on
// the capsule's vertical centre line (22 / 2 = 11).
const QPointF ringCentre(11, 11);
constexpr double ringDiameter = 15.8;

// A lit tile gets a coloured shadow and a white highlight; an idle one gets a faint black shadow
// and no visible highlight.
bool isLit(const LiveMiniRemoteView::State& state)
{
    return state.isStreaming || state.connected;
}

QColor stateColour(const LiveMiniRemoteView::State& state)
{
    return state.isStreaming ? veltaColor(0xDC2626) : veltaColor(0x4A52DC);
}

} // namespace

const std::vector<LiveMiniRemoteView::Dot>& LiveMiniRemoteView::dots()
{
    static const std::vector<Dot> table{
        {"0x0042", {11, 5.4}, 2, veltaColor(0x8F9DC2)},
        {"0x0044", {5.4, 11}, 2, veltaColor(0x8F9DC2)},
        {"0x0041", {11, 11}, 7, veltaColor(0x8F9DC2)},
        {"0x0045", {16.6, 11}, 2, veltaColor(0x8F9DC2)},
        {"0x0043", {11, 16.6}, 2, veltaColor(0x8F9DC2)},
        {"0x0224", {6.5, 23.5}, 4.8, veltaColor(0xCBD4EA)},
        {"voice", {15.5, 23.5}, 4.8, veltaColor(0x1D2356)},
        {"0x0223", {6.5, 29.5}, 4.5, veltaColor(0xCBD4EA)},
        {"0x00E2", {15.5, 29.5}, 4.5, veltaColor(0xCBD4EA)},
        {"0x019E", {6.5, 35}, 3.1, veltaColor(0xC4CEE6)},
        {"0x0189", {15.5, 35}, 3.1, veltaColor(0xC4CEE6)},
        {"0x00E9", {15.5, 39.6}, 3.1, veltaColor(0xC4CEE6)},
        {"0x0077", {6.5, 40}, 3.1, veltaColor(0xC4CEE6)},
        {"0x00EA", {15.5, 43.4}, 3.1, veltaColor(0xC4CEE6)},
        {"0x0078", {6.5, 44.4}, 3.1, veltaColor(0xC4CEE6)},
    };
    return table;
}

QColor LiveMiniRemoteView::dotColor(const Dot& dot, const State& state, const VeltaPalette& palette)
{
    // The held key wins over mouse mode, so in mouse mode the active key still shows the accent
    // while the other dots turn translucent white.
    if (state.activeCode && *state.activeCode == dot.code) return palette.accent;
    if (state.isMouseMode) return veltaColor(0xFFFFFF, 0.55);
    return dot.idle;
}

std::vector<QColor> LiveMiniRemoteView::backgroundStops(const State& state, const VeltaPalette& palette)
{
    // Every branch returns at least two stops, which paintTile relies on when it divides by
    // stops.size() - 1.
    if (state.isStreaming) return {veltaColor(0x8F1D26), veltaColor(0xDC2626), veltaColor(0xEF4444)};
    if (!state.connected) {
        return palette.dark ? std::vector<QColor>{veltaColor(0x1E2233), veltaColor(0x2A3046)}
                            : std::vector<QColor>{veltaColor(0xDCE2F2), veltaColor(0xCBD3EA)};
    }
    return {veltaColor(0x262D7B), veltaColor(0x4A52DC), veltaColor(0x6A73F5)};
}

void LiveMiniRemoteView::paintTile(
    QPainter& painter, const QRectF& tile, const State& state, const VeltaPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(tile, radius, radius);

    // Shadow of radius 8, 3 points down: soft layers of the state colour (or a faint black).
    QColor shadow = isLit(state) ? veltaOpacity(stateColour(state), 0.28) : veltaColor(0x000000, 0.08);
    // Four halos, drawn from largest to smallest: spreads 8, 6, 4 and 2 points, each shifted 3
    // points down, with 0.35 / layer (0.0875 up to 0.35) passed to veltaOpacity. The overlap makes
    // the shadow densest near the tile.
    for (int layer = 4; layer >= 1; --layer) {
        double spread = layer * 2.0;
        QPainterPath halo;
        halo.addRoundedRect(tile.adjusted(-spread / 2, 3 - spread / 2, spread / 2, 3 + spread / 2), radius + spread / 2,
            radius + spread / 2);
        painter.fillPath(halo, veltaOpacity(shadow, 0.35 / layer));
    }

    QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
    auto stops = backgroundStops(state, palette);
    // Stops are spread evenly from 0 to 1: three stops land at 0, 0.5 and 1, and two at 0 and 1.
    for (std::size_t i = 0; i < stops.size(); ++i)
        gradient.setColorAt(static_cast<double>(i) / (stops.size() - 1), stops[i]);
    painter.fillPath(shape, gradient);

    // The glow is centred on the top-right corner with radius 42. It is solid out to 2 points and
    // fades to transparent at the edge. When the tile is unlit its colour has zero opacity, so
    // nothing shows.
    QRadialGradient highlight(tile.topRight(), 42);
    QColor glow = isLit(state) ? veltaColor(0xFFFFFF, 0.34) : veltaOpacity(palette.mint, 0.0);
    highlight.setColorAt(2.0 / 42.0, glow);
    highlight.setColorAt(1, veltaOpacity(glow, 0));
    painter.fillPath(shape, highlight);
    painter.setPen(QPen(palette.dark ? veltaColor(0xFFFFFF, 0.22) : veltaColor(0xFFFFFF, 0.65), 0.75));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    // The remote: a pale capsule with its keys as dots.
    QRectF capsule(
        tile.center().x() - capsuleWidth / 2, tile.center().y() - capsuleHeight / 2, capsuleWidth, capsuleHeight);
    QPainterPath body;
    // A corner radius of half the width (11) turns the 22 × 48 rectangle into a pill.
    body.addRoundedRect(capsule, capsuleWidth / 2, capsuleWidth / 2);
    painter.fillPath(body, veltaColor(0xD2DBEF));
    QPointF origin = capsule.topLeft();
    painter.setPen(QPen(veltaColor(0xAAB6D4), 1.0));
    painter.setBrush(veltaColor(0xE2E8F5));
    painter.drawEllipse(origin + ringCentre, ringDiameter / 2, ringDiameter / 2);
    painter.setPen(Qt::NoPen);
    for (const auto& dot : dots()) {
        painter.setBrush(dotColor(dot, state, palette));
        painter.drawEllipse(origin + dot.centre, dot.diameter / 2, dot.diameter / 2);
    }
    painter.restore();
}

LiveMiniRemoteView::LiveMiniRemoteView(const VeltaPalette& palette, QWidget* parent)
    : QAbstractButton(parent)
    , palette_(palette)
    , fade_(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    // sizeHint is ceil(56 + 2 × 8) = 72, so the widget is fixed at 72 × 72 with an 8-point margin
    // for the shadow.
    setFixedSize(sizeHint());
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step stores the progress and repaints; paintEvent reads progress_ to set the
    // new tile's opacity.
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        update();
    });
}

QSize LiveMiniRemoteView::sizeHint() const
{
    int side = static_cast<int>(std::ceil(tileSize + 2 * margin));
    return QSize(side, side);
}

bool LiveMiniRemoteView::isAnimating() const
{
    return fade_->state() == QAbstractAnimation::Running;
}

void LiveMiniRemoteView::setVeltaPalette(const VeltaPalette& palette)
{
    palette_ = palette;
    update();
}

void LiveMiniRemoteView::setState(const State& state)
{
    // An unchanged state returns early, so repeated updates do not restart a fade that is already
    // running.
    if (state == state_) return;
    bool streamingChanged = state.isStreaming != state_.isStreaming;
    // The state being replaced becomes the fade's starting picture. A fade that is still running
    // is stopped, so the new fade starts from the last target state.
    from_ = state_;
    state_ = state;
    fade_->stop();
    // With reduced motion, or while hidden, there is nothing to animate: progress jumps to 1 and
    // only the new state is painted.
    if (VeltaMotion::reduceMotion() || !isVisible()) {
        progress_ = 1;
        update();
        return;
    }
    progress_ = 0;
    // A change in streaming gets 180 ms; any other change, such as the held key, gets 140 ms.
    fade_->setDuration(streamingChanged ? 180 : 140);
    fade_->start();
}

void LiveMiniRemoteView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRectF tile(margin, margin, tileSize, tileSize);
    // The old tile is painted opaque and the new one over it at progress_. paintTile's save and
    // restore do not reset this opacity because it is set after the first call returns.
    if (progress_ < 1) {
        paintTile(painter, tile, from_, palette_);
        painter.setOpacity(progress_);
    }
    paintTile(painter, tile, state_, palette_);
}

} // namespace tovaro
