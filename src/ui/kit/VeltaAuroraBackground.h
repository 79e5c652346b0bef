#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QWidget>

class QPainter;

namespace tovaro {

// The window and popover background: the ambient image of the appearance stretched over the
// area (a flat colour at increased contrast) and, with showTopRim, a thin topRim line along the
// top edge.
void paintVeltaAurora(QPainter& painter, const QRectF& rect, const VeltaPalette& palette, bool showTopRim);

class VeltaAuroraBackground : public QWidget {
public:
    explicit VeltaAuroraBackground(const VeltaPalette& palette, bool showTopRim = false, QWidget* parent = nullptr);
    void setVeltaPalette(const VeltaPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VeltaPalette palette_;
    bool showTopRim_;
};

} // namespace tovaro
