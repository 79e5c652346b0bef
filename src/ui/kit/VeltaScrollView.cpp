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
    setStyleSheet("QScrollArea { background: transparent; }");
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
    layout->setContentsMargins(static_cast<int>(std::round(insets_.horizontal)),
        static_cast<int>(std::round(insets_.top)), static_cast<int>(std::round(insets_.horizontal)),
        static_cast<int>(std::round(insets_.bottom)));
    layout->addWidget(content);
    setWidget(holder);
    if (fade_) fade_->raise();
}

void VeltaScrollView::setVeltaPalette(const VeltaPalette& palette)
{
    palette_ = palette;
    if (fade_) {
        fade_->color = palette_.background;
        fade_->update();
    }
}

double VeltaScrollView::scrollOffset() const
{
    return std::max(0.0, static_cast<double>(verticalScrollBar()->value()));
}

double VeltaScrollView::fadeOpacity(double offset)
{
    return std::clamp(offset / 18.0, 0.0, 1.0);
}

void VeltaScrollView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (fade_) {
        fade_->setGeometry(0, 0, width(), static_cast<int>(VeltaMetrics::toolbarHeight));
        syncFade();
    }
}

void VeltaScrollView::syncFade()
{
    fade_->opacity = fadeOpacity(scrollOffset());
    fade_->update();
}

} // namespace tovaro
