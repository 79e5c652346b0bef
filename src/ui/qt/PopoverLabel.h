#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace tovaro {

// One line of text in a colour, elided (at the end or in the middle) when it does not fit.
class PopoverLabel : public QWidget {
public:
    PopoverLabel(
        const QFont& font, const QColor& color, Qt::TextElideMode elide = Qt::ElideRight, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColor(const QColor& color);
    void setLabelFont(const QFont& font);
    QString text() const { return text_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
    Qt::TextElideMode elide_;
};

} // namespace tovaro
