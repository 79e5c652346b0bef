#pragma once

#include "ui/kit/VeltaButtonContent.h"

#include <QWidget>

#include <optional>
#include <string>

namespace tovaro {

// A small capsule label (22 points high by default) in the given colours, with an optional
// symbol or dot before its text.
class VeltaBadge : public QWidget {
public:
    struct Style {
        QColor background;
        QColor foreground;
        QColor border = Qt::transparent;
        std::string systemImage;
        std::optional<QColor> dotColor;
        double height = 22;
        double fontSize = 10.5;
        double padX = 8;
        bool monospaced = false;
    };

    VeltaBadge(const QString& text, Style style, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setStyle(Style style);
    QString text() const { return text_; }
    const Style& badgeStyle() const { return style_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VeltaButtonContent content() const;

    QString text_;
    Style style_;
};

} // namespace tovaro
