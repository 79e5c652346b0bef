#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace tovaro {

// The closed field of a choice menu: the current choice on one line (cut at the end), and a
// chevron at the trailing end that turns over while the menu is open. 32 points high by default;
// the field's background follows the pointer and the open menu; while recording it shows the soft
// accent with an accent edge.
class PickerFieldLabel : public QAbstractButton {
public:
    enum class Style { action, empty, recording };

    explicit PickerFieldLabel(const VeltaPalette& palette, double height = 32, QWidget* parent = nullptr);

    void setChoice(const QString& text, Style style);
    void setOpen(bool open);
    void setVeltaPalette(const VeltaPalette& palette);
    Style style() const { return style_; }
    bool isOpen() const { return open_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QColor fillColor() const;
    QColor textColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VeltaPalette palette_;
    double height_;
    Style style_ = Style::action;
    bool open_ = false;
    double turn_ = 0; // 0 closed … 1 open
    QVariantAnimation* turning_;
};

} // namespace tovaro
