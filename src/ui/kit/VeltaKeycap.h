#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QWidget>

class QPainter;

namespace tovaro {

// A key drawn as a small rounded cap (radius 5.5) with its trimmed text. normal: a neutral key
// with inkSecondary text (the text colour in light appearance); live: accent at 42 % with
// accentSoftFg text; solidAccent: white at 22 % with white text, for accent backgrounds.
class VeltaKeycap : public QWidget {
public:
    enum class Tone { normal, live, solidAccent };

    VeltaKeycap(const VeltaPalette& palette, const QString& text, Tone tone = Tone::normal, double fontSize = 10.2,
        double height = 20, QWidget* parent = nullptr);

    void setVeltaPalette(const VeltaPalette& palette);
    void setText(const QString& text);
    void setTone(Tone tone);
    QString text() const { return text_; }
    QSize sizeHint() const override;

    QColor fillColor() const;
    QColor textColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VeltaPalette palette_;
    QString text_;
    Tone tone_;
    double height_;
};

// The same key painted into any picture (views that draw many keycaps themselves), and its width
// for a text in a font.
void paintVeltaKeycap(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
    const VeltaPalette& palette, VeltaKeycap::Tone tone);
double veltaKeycapWidth(const QString& text, const QFont& font, double height);

} // namespace tovaro
