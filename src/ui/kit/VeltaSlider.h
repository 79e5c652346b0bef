#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QWidget>

#include <functional>

namespace tovaro {

// A horizontal slider over minimum…maximum: a thin track filled in accent up to a round knob.
// Pressing or dragging on the track moves the knob to the pointer; Left/Right (or Down/Up) move it
// by `step`, Home/End to the ends. Each move calls onChange with the new value; setValue changes
// what it shows without calling back.
class VeltaSlider : public QWidget {
public:
    VeltaSlider(const VeltaPalette& palette, double minimum, double maximum, double step, QWidget* parent = nullptr);

    std::function<void(double)> onChange;

    double value() const { return value_; }
    void setValue(double value);
    void setVeltaPalette(const VeltaPalette& palette);
    // Where a value lies along the widget, and the value under a position, in the widget's
    // coordinates.
    double positionOf(double value) const;
    double valueAt(double x) const;
    QSize sizeHint() const override;

    static constexpr double knobSize = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moveTo(double value);

    VeltaPalette palette_;
    double minimum_;
    double maximum_;
    double step_;
    double value_;
    bool dragging_ = false;
};

} // namespace tovaro
