#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QWidget>

namespace tovaro {

// A hairline in railSep that fades out towards both ends; horizontal unless told otherwise.
class VeltaFadedRailDivider : public QWidget {
public:
    explicit VeltaFadedRailDivider(
        const VeltaPalette& palette, Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
    void setVeltaPalette(const VeltaPalette& palette);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VeltaPalette palette_;
    Qt::Orientation orientation_;
};

} // namespace tovaro
