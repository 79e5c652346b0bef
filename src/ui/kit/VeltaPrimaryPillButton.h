#pragma once

#include "ui/kit/VeltaButtonContent.h"
#include "ui/kit/VeltaPalette.h"

#include <QAbstractButton>

#include <optional>
#include <string>

namespace tovaro {

struct VeltaPrimaryPillButtonOptions {
    std::string systemImage;
    std::optional<QColor> dotColor;
    std::optional<QColor> tintOverride;
    double height = 34;
    double padX = 14;
    double fontSize = 12.5;
};

// The main call to action: a capsule in accent (accentHover under the pointer, accentPressed
// while pressed, or tintOverride's colour) with white text, an optional symbol and dot.
class VeltaPrimaryPillButton : public QAbstractButton {
public:
    using Options = VeltaPrimaryPillButtonOptions;

    VeltaPrimaryPillButton(
        const VeltaPalette& palette, const QString& title, Options options = {}, QWidget* parent = nullptr);

    void setVeltaPalette(const VeltaPalette& palette);
    void setTitle(const QString& title);
    void setTintOverride(std::optional<QColor> tint);
    QSize sizeHint() const override;
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VeltaButtonContent content() const;

    VeltaPalette palette_;
    Options options_;
};

} // namespace tovaro
