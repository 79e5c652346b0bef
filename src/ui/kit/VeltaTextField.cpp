/*
 * Builds a search-style field around a frameless QLineEdit child, painting the rounded surface,
 * edge and leading symbol itself behind it. Trailing widgets depend on emptiness: syncTrailing
 * shows the clear button only while there is text and the keycap only while there is none, then
 * layOut places them and squeezes the line edit between the leading symbol and whatever is
 * visible. Palette changes are copied into the clear button and keycap before the line edit's
 * colours are reapplied. onTextChanged fires from textEdited and the clear button, so programmatic
 * setText never calls it.
 */
#include "ui/kit/VeltaTextField.h"

#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaKeycap.h"
#include "ui/kit/VeltaMetrics.h"
#include "ui/kit/VeltaSymbols.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tovaro {

namespace {
// Inner horizontal padding; the leading symbol and the trailing widgets both sit this far from the
// edges.
constexpr double padX = 9;
constexpr double symbolSize = 13;
constexpr double trailingSize = 16;
} // namespace

// A focus-less icon button whose tint brightens while the pointer is over it; it keeps its own
// copy of the palette, which setVeltaPalette overwrites.
class VeltaTextField::ClearButton : public QAbstractButton {
public:
    ClearButton(const VeltaPalette& palette, std::string symbol, QWidget* parent)
        : QAbstractButton(parent)
        , palette_(palette)
        , symbol_(std::move(symbol))
    {
        setCursor(Qt::ArrowCursor);
        // Without focus the button cannot take focus away from the line edit when clicked.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(static_cast<int>(trailingSize), static_cast<int>(trailingSize));
    }
    VeltaPalette palette_;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintVeltaSymbol(painter, symbol_, QRectF(rect()).adjusted(1, 1, -1, -1),
            underMouse() ? palette_.inkSecondary : palette_.inkMuted);
    }

private:
    std::string symbol_;
};

// Order matters: applyColors and syncTrailing run last, once the clear button and keycap exist, so
// the first layout already knows which trailing widget is visible.
VeltaTextField::VeltaTextField(const VeltaPalette& palette, Options options, QWidget* parent)
    : QWidget(parent)
    , palette_(palette)
    , options_(std::move(options))
    , edit_(new QLineEdit(this))
{
    // Hover events make entering and leaving repaint the field, which paintEvent needs for its
    // underMouse fill.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusProxy(edit_);
    edit_->setFrame(false);
    edit_->setPlaceholderText(options_.placeholder);
    edit_->setFont(options_.monospaced ? veltaMonoFont(options_.fontSize) : veltaFont(options_.fontSize));
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The filter lets the field repaint on the line edit's focus changes, since the accent edge
    // depends on the child's focus, not the field's.
    edit_->installEventFilter(this);
    if (options_.clearButton) {
        clear_ = new ClearButton(palette_, options_.clearSymbol, this);
        clear_->setObjectName("clearButton");
        connect(clear_, &QAbstractButton::clicked, this, [this] {
            edit_->clear();
            edit_->setFocus();
            // clear() emits textChanged but not textEdited, so the callback is called here
            // explicitly with the empty text.
            if (onTextChanged) onTextChanged(QString());
        });
    }
    if (!options_.hintKeycap.isEmpty()) {
        auto* keycap = new VeltaKeycap(palette_, options_.hintKeycap, VeltaKeycap::Tone::normal, 10, 17, this);
        // The keycap is only a hint; clicks pass through it to the field.
        keycap->setAttribute(Qt::WA_TransparentForMouseEvents);
        keycap_ = keycap;
    }
    connect(edit_, &QLineEdit::textChanged, this, [this] { syncTrailing(); });
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (onTextChanged) onTextChanged(text);
    });
    applyColors();
    syncTrailing();
}

QSize VeltaTextField::sizeHint() const
{
    // Height is the option rounded up, so 30 gives 30 and 30.5 gives 31; the width of 160 is only
    // a preferred starting width.
    return QSize(160, static_cast<int>(std::ceil(options_.height)));
}

void VeltaTextField::setText(const QString& text)
{
    // Skipping an unchanged text avoids a textChanged signal and a needless relayout.
    if (edit_->text() == text) return;
    edit_->setText(text);
    syncTrailing();
}

void VeltaTextField::setVeltaPalette(const VeltaPalette& palette)
{
    palette_ = palette;
    // The members are held through base-class pointers, so a cast is needed to reach the button's
    // palette and the keycap's setter.
    if (auto* clear = dynamic_cast<ClearButton*>(clear_)) clear->palette_ = palette;
    if (auto* keycap = dynamic_cast<VeltaKeycap*>(keycap_)) keycap->setVeltaPalette(palette);
    applyColors();
    update();
}

void VeltaTextField::focusField()
{
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
}

void VeltaTextField::applyColors()
{
    // The line edit draws no background of its own; the field's painted surface shows through it.
    QPalette colors = edit_->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Window, Qt::transparent);
    colors.setColor(QPalette::Text, palette_.text);
    colors.setColor(QPalette::PlaceholderText, palette_.inkMuted);
    colors.setColor(QPalette::Highlight, veltaOpacity(palette_.accent, 0.35));
    colors.setColor(QPalette::HighlightedText, palette_.text);
    edit_->setPalette(colors);
    edit_->setAutoFillBackground(false);
}

void VeltaTextField::syncTrailing()
{
    bool empty = edit_->text().isEmpty();
    if (clear_) clear_->setVisible(!empty);
    if (keycap_) keycap_->setVisible(empty);
    layOut();
}

// Example: width 200 with a leading symbol gives left 9 + 13 + 6 = 28; a visible clear button goes
// to x = 200 − 9 − 16 = 175 and makes right 9 + 16 + 4 = 29, so the line edit is 143 wide. The
// width is clamped at 0 for very narrow fields.
void VeltaTextField::layOut()
{
    double left = padX + (options_.systemImage.empty() ? 0 : symbolSize + 6);
    double right = padX;
    if (clear_ && clear_->isVisibleTo(this)) {
        clear_->move(static_cast<int>(width() - padX - trailingSize), static_cast<int>((height() - trailingSize) / 2));
        right += trailingSize + 4;
    }
    if (keycap_ && keycap_->isVisibleTo(this)) {
        QSize size = keycap_->sizeHint();
        // The keycap's right edge lands at width − 6, a little past the padding.
        keycap_->setGeometry(static_cast<int>(width() - padX + 3 - size.width()), (height() - size.height()) / 2,
            size.width(), size.height());
        right += size.width() + 2;
    }
    edit_->setGeometry(static_cast<int>(left), 0, std::max(0, static_cast<int>(width() - left - right)), height());
}

void VeltaTextField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

bool VeltaTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    // Returning the base result (false) lets the line edit still handle its focus events.
    return QWidget::eventFilter(watched, event);
}

void VeltaTextField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);
    // The surface never grows beyond the configured height; in a taller widget it is centred
    // vertically.
    double fieldHeight = std::min<double>(options_.height, height());
    // The quarter-point inset keeps the hairline stroke from being clipped at the widget's edges.
    QRectF area(0.25, (height() - fieldHeight) / 2 + 0.25, width() - 0.5, fieldHeight - 0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, VeltaMetrics::controlRadius, VeltaMetrics::controlRadius);
    bool focused = edit_->hasFocus();
    painter.fillPath(shape, underMouse() || focused ? palette_.fieldHover : palette_.fieldBg);
    painter.setPen(QPen(
        focused ? veltaOpacity(palette_.accent, 0.5) : palette_.cardHairline, focused ? 1.0 : palette_.hairline()));
    painter.drawPath(shape);
    if (!options_.systemImage.empty()) {
        QRectF box(padX, (height() - symbolSize) / 2, symbolSize, symbolSize);
        paintVeltaSymbol(painter, options_.systemImage, box, palette_.inkMuted);
    }
}

} // namespace tovaro
