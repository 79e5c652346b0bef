#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QWidget>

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

} // namespace tovaro
