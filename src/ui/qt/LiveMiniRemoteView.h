#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QAbstractButton>

#include <optional>
#include <string>
#include <vector>

class QPainter;
class QVariantAnimation;

namespace tovaro {

// The popover's live picture of the remote: a 56 × 56 tile (corner radius 15) whose gradient tells
// the state (red while streaming, indigo when connected, slate otherwise), holding a small remote
// whose key dots light up in the accent colour for the button held down. A button: the hero card
// opens the overview with it. Changes cross-fade with an ease-out: 0.14 s for the held key,
// 0.18 s for streaming.
class LiveMiniRemoteView : public QAbstractButton {
public:
    struct State {
        bool connected = false;
        bool isStreaming = false;
        bool isMouseMode = false;
        std::optional<std::string> activeCode;
        bool operator==(const State&) const = default;
    };

    static constexpr double tileSize = 56;
    // Room around the tile for its shadow.
    static constexpr double margin = 8;

    explicit LiveMiniRemoteView(const VeltaPalette& palette, QWidget* parent = nullptr);

    void setState(const State& state);
    const State& state() const { return state_; }
    void setVeltaPalette(const VeltaPalette& palette);
    QSize sizeHint() const override;
    bool isAnimating() const;

    // The key dots, top to bottom, by button code.
    struct Dot {
        std::string code;
        QPointF centre; // in the 22 × 48 capsule
        double diameter;
        QColor idle;
    };
    static const std::vector<Dot>& dots();
    static QColor dotColor(const Dot& dot, const State& state, const VeltaPalette& palette);
    // The tile's gradient stops, top leading to bottom trailing.
    static std::vector<QColor> backgroundStops(const State& state, const VeltaPalette& palette);
    static void paintTile(QPainter& painter, const QRectF& tile, const State& state, const VeltaPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VeltaPalette palette_;
    State state_;
    State from_;
    double progress_ = 1;
    QVariantAnimation* fade_;
};

} // namespace tovaro
