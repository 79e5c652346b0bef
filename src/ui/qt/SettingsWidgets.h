#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QLabel>
#include <QWidget>

#include <string>

namespace tovaro {

// Small pieces the settings window, the keymap guide's editor and the action editors share.

// A rounded square in fieldBg with one symbol in it (a button's picture).
class SymbolTile : public QWidget {
public:
    SymbolTile(
        const VeltaPalette& palette, std::string symbol, double size, double iconSize, QWidget* parent = nullptr);
    void setSymbol(std::string symbol);
    void setTint(const QColor& tint);
    const std::string& symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VeltaPalette palette_;
    std::string symbol_;
    double iconSize_;
    QColor tint_;
};

// Text that wraps onto as many lines as it needs, in one font and colour.
class WrappedText : public QLabel {
public:
    WrappedText(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
    void setColor(const QColor& color);
};

// A horizontal hairline in cardHairline, inset at both ends.
class Hairline : public QWidget {
public:
    explicit Hairline(const VeltaPalette& palette, double inset = 0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VeltaPalette palette_;
    double inset_;
};

// A dot of one colour (the rows' and chips' status dots), without the live dot's pulse.
class StatusDot : public QWidget {
public:
    StatusDot(const QColor& color, double size, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    double size_;
};

// A thin bar filled to a level of 0…1 in one colour over a neutral track.
class LevelBar : public QWidget {
public:
    LevelBar(const VeltaPalette& palette, double width, double height, QWidget* parent = nullptr);
    void setLevel(double level);
    double level() const { return level_; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VeltaPalette palette_;
    double level_ = 0;
    QColor color_;
};

} // namespace tovaro
