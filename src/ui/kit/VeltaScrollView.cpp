/*
 * Hosts one content widget in a transparent, vertical-only scroll area, wrapped in a holder whose
 * margins apply the insets. With the fade enabled, a Fade child of toolbar height is laid over the
 * top edge. Scrolling and resizing call syncFade, which sets the fade's opacity from the scroll
 * offset. Palette changes restyle the scrollbar through a style sheet and recolour the fade.
 */
#include "ui/kit/VeltaScrollView.h"

#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaMetrics.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tovaro {

// A band going from the palette background to clear, painted at an opacity set from outside. It
// ignores the mouse, so clicks reach the content below it.
class VeltaScrollView::Fade : public QWidget {
public:
    explicit Fade(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QColor color;
    double opacity = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Paints nothing while the content sits at its top.
        if (opacity <= 0) return;
        QPainter painter(this);
        painter.setOpacity(opacity);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, color);
        gradient.setColorAt(1, veltaOpacity(color, 0));
        painter.fillRect(rect(), gradient);
    }
};

VeltaScrollView::VeltaScrollView(const VeltaPalette& palette, Insets insets, bool showFadeUnderToolbar, QWidget* parent)
    : QScrollArea(parent)
    , palette_(palette)
    , insets_(insets)
    , showFade_(showFadeUnderToolbar)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    applyScrollBarStyle();
    if (showFade_) {
        fade_ = new Fade(this);
        fade_->color = palette_.background;
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncFade(); });
    }
}

void VeltaScrollView::setContent(QWidget* content)
{
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(holder);
    // Insets are rounded to whole pixels for the margins, so a top of 52.5 becomes 53.
    layout->setContentsMargins(static_cast<int>(std::round(insets_.horizontal)),
        static_cast<int>(std::round(insets_.top)), static_cast<int>(std::round(insets_.horizontal)),
        static_cast<int>(std::round(insets_.bottom)));
    layout->addWidget(content);
    setWidget(holder);
    // setWidget fills the content's background; the surface behind the view shows through instead.
    holder->setAutoFillBackground(false);
    // Keeps the fade above the scroll area's other children once content is installed.
    if (fade_) fade_->raise();
}

void VeltaScrollView::applyScrollBarStyle()
{
    // A thin rounded thumb over no track, in the ink of the appearance.
    QColor thumb = veltaOpacity(palette_.text, palette_.dark ? 0.28 : 0.22);
    // HexArgb keeps the thumb's alpha in the style sheet colour.
    setStyleSheet(QString("QScrollArea { background: transparent; }"
                          "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
                          "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 28px; "
                          "margin: 0 1px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
                      .arg(thumb.name(QColor::HexArgb)));
}

void VeltaScrollView::setVeltaPalette(const VeltaPalette& palette)
{
    palette_ = palette;
    applyScrollBarStyle();
    if (fade_) {
        fade_->color = palette_.background;
        fade_->update();
    }
}

double VeltaScrollView::scrollOffset() const
{
    // Clamped at zero, so fadeOpacity never sees a negative offset.
    return std::max(0.0, static_cast<double>(verticalScrollBar()->value()));
}

double VeltaScrollView::fadeOpacity(double offset)
{
    // Offset 9 gives 0.5, and anything from 18 on gives full opacity.
    return std::clamp(offset / 18.0, 0.0, 1.0);
}

void VeltaScrollView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (fade_) {
        // The band spans the full width at the toolbar height, from the view's top edge.
        fade_->setGeometry(0, 0, width(), static_cast<int>(VeltaMetrics::toolbarHeight));
        syncFade();
    }
}

void VeltaScrollView::syncFade()
{
    // Reached only when fade_ exists, since both callers are set up or guarded on it.
    fade_->opacity = fadeOpacity(scrollOffset());
    fade_->update();
}

} // namespace tovaro
