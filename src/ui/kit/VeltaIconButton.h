#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QAbstractButton>

#include <string>

namespace tovaro {

struct VeltaIconButtonOptions {
    double size = 28;
    double iconSize = 13;
    bool active = false;
    bool bordered = false;
};

// A square button showing one symbol, with its help text as the tool tip. Under the pointer the
// fill changes; active uses the accent colours; bordered adds a field fill and edge; a disabled
// one is dimmed and ignores clicks.
class VeltaIconButton : public QAbstractButton {
public:
    using Options = VeltaIconButtonOptions;

    VeltaIconButton(const VeltaPalette& palette, std::string systemImage, const QString& helpText, Options options = {},
        QWidget* parent = nullptr);

    void setVeltaPalette(const VeltaPalette& palette);
    void setActive(bool active);
    void setSystemImage(std::string systemImage);
    const std::string& systemImage() const { return systemImage_; }
    QSize sizeHint() const override;
    QColor iconColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VeltaPalette palette_;
    std::string systemImage_;
    Options options_;
};

} // namespace tovaro
