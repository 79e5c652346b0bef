#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace tovaro {

// A status dot of the given colour and size. With pulse (and unless motion is reduced) it
// breathes: a halo grows and fades with an ease-in-out of 0.75 s, back and forth, forever.
class VeltaLiveDot : public QWidget {
public:
    VeltaLiveDot(const QColor& color, double size = 6.5, bool pulse = false, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void setPulse(bool pulse);
    QColor color() const { return color_; }
    bool isPulsing() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    double size_;
    bool pulse_ = false;
    double phase_ = 0;
    QVariantAnimation* breath_;
};

} // namespace tovaro
