#pragma once

#include <QColor>
#include <QWidget>

namespace tovaro {

// The frosted material behind panels. Qt has no portable behind-window blur, so the material is
// a translucent fill of its colour role (popoverBg for panels) with rounded corners; what lies
// behind shows through a little, as through frosted glass without the blur.
class VeltaVisualEffectBlur : public QWidget {
public:
    VeltaVisualEffectBlur(const QColor& fill, double cornerRadius, QWidget* parent = nullptr);
    void setFill(const QColor& fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    double cornerRadius_;
};

} // namespace tovaro
