#pragma once

#include "ui/kit/VeltaButtonContent.h"
#include "ui/kit/VeltaPalette.h"

#include <QAbstractButton>

#include <string>

namespace tovaro {

struct VeltaGlassButtonOptions {
    std::string systemImage;
    std::string trailingImage;
    double height = 30;
    double padX = 12;
    double fontSize = 12;
    bool capsule = false;
    bool highlighted = false;
    bool destructive = false;
};

// A secondary button: a frosted field (fieldBg, fieldHover under the pointer) with a pillBorder
// edge, rounded or a capsule. highlighted uses the accent colours, destructive the danger
// colour; a disabled one is dimmed and ignores clicks.
class VeltaGlassButton : public QAbstractButton {
public:
    using Options = VeltaGlassButtonOptions;

    VeltaGlassButton(
        const VeltaPalette& palette, const QString& title, Options options = {}, QWidget* parent = nullptr);

    void setVeltaPalette(const VeltaPalette& palette);
    void setHighlighted(bool highlighted);
    void setTitle(const QString& title);
    QSize sizeHint() const override;
    QColor fillColor() const;
    QColor contentColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VeltaButtonContent content() const;

    VeltaPalette palette_;
    Options options_;
};

} // namespace tovaro
