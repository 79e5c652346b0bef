#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QAbstractButton>

#include <functional>

class QVariantAnimation;

namespace tovaro {

// An on/off switch: a 36 × 20 track (compact 30 × 17) in accent when on (accentHover while the
// pointer is over it) and a translucent neutral when off, with a round knob that slides. A
// disabled switch is dimmed and ignores clicks. Clicking flips it and calls onToggle with the new
// state; setOn changes what it shows without calling back (for views that show their model).
class VeltaSwitch : public QAbstractButton {
public:
    explicit VeltaSwitch(const VeltaPalette& palette, bool compact = false, QWidget* parent = nullptr);

    std::function<void(bool)> onToggle;

    bool isOn() const { return isChecked(); }
    void setOn(bool on);
    void setVeltaPalette(const VeltaPalette& palette);
    QSize sizeHint() const override;

    // Colour of the track for a state, as drawn.
    static QColor trackColor(const VeltaPalette& palette, bool on, bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    void slideTo(bool on);

    VeltaPalette palette_;
    bool compact_;
    double knobPosition_ = 0; // 0 off … 1 on
    QVariantAnimation* slide_;
};

} // namespace tovaro
