/*
 * Draws a frameless window's close, minimise and zoom buttons as a child group of the window,
 * whose clicks close, minimise or toggle maximised state on that window. Hovering the group turns
 * on each button's glyph. The static layout finds the group among the window's direct children,
 * centres the buttons in the title band and returns the width content must keep clear.
 * VeltaTrafficLightPin watches the window's events and runs that layout on each show, resize,
 * move, activation or state change, passing the clearance to its callback.
 */
#include "ui/kit/VeltaTrafficLights.h"

#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaMetrics.h"
#include "ui/kit/VeltaSymbols.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tovaro {

// One round button; its fill and edge colours are picked by role from parallel tables in enum
// order, so the order of Role must match them.
class VeltaTrafficLights::Light : public QAbstractButton {
public:
    Light(Role role, QWidget* parent)
        : QAbstractButton(parent)
        , role_(role)
    {
        setFixedSize(static_cast<int>(buttonSize), static_cast<int>(buttonSize));
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(role == Role::close ? "close" : role == Role::minimise ? "minimise" : "zoom");
    }
    bool showGlyph = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const std::uint32_t fills[] = {0xFF5F57, 0xFEBC2E, 0x28C840};
        const std::uint32_t edges[] = {0xE0443E, 0xDEA123, 0x1AAB29};
        int index = static_cast<int>(role_);
        // An inactive window shows grey buttons, unless the pointer is over the group, when the
        // fill returns to the role colour while the edge stays grey.
        bool active = window()->isActiveWindow();
        QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(active ? veltaColor(edges[index]) : veltaColor(0x9A9A9A, 0.5), 0.5));
        painter.setBrush(active || showGlyph ? veltaColor(fills[index]) : veltaColor(0xB8B8B8, 0.55));
        painter.drawEllipse(circle);
        if (showGlyph) {
            const char* glyph = role_ == Role::close ? "xmark" : role_ == Role::minimise ? "minus" : "plus";
            // On the 11-point circle the 2.5 inset leaves a 6-point square for the glyph.
            paintVeltaSymbol(painter, glyph, circle.adjusted(2.5, 2.5, -2.5, -2.5), veltaColor(0x000000, 0.55));
        }
    }

private:
    Role role_;
};

VeltaTrafficLights::VeltaTrafficLights(QWidget* window)
    : QWidget(window)
    , close_(new Light(Role::close, this))
    , minimise_(new Light(Role::minimise, this))
    , zoom_(new Light(Role::zoom, this))
{
    setAttribute(Qt::WA_Hover);
    connect(close_, &QAbstractButton::clicked, this, [this] { this->window()->close(); });
    connect(minimise_, &QAbstractButton::clicked, this, [this] { this->window()->showMinimized(); });
    connect(zoom_, &QAbstractButton::clicked, this, [this] {
        QWidget* target = this->window();
        if (target->isMaximized())
            target->showNormal();
        else
            target->showMaximized();
    });
    // Until the first layout, a sensible place in a default band.
    close_->move(0, 0);
    // Provisional positions, spaced by `spacing`, so layout's measured step is sensible even
    // before it has run.
    minimise_->move(static_cast<int>(spacing), 0);
    zoom_->move(static_cast<int>(2 * spacing), 0);
}

QAbstractButton* VeltaTrafficLights::button(Role role) const
{
    switch (role) {
    case Role::close:
        return close_;
    case Role::minimise:
        return minimise_;
    case Role::zoom:
        return zoom_;
    }
    // Reached only by a Role value outside the three enumerators.
    return close_;
}

void VeltaTrafficLights::enterEvent(QEnterEvent* event)
{
    // Glyphs are shown on every button at once, because the hover is tracked on the group rather
    // than per button.
    for (Light* light : {close_, minimise_, zoom_}) {
        light->showGlyph = true;
        light->update();
    }
    QWidget::enterEvent(event);
}

void VeltaTrafficLights::leaveEvent(QEvent* event)
{
    for (Light* light : {close_, minimise_, zoom_}) {
        light->showGlyph = false;
        light->update();
    }
    QWidget::leaveEvent(event);
}

double VeltaTrafficLights::layout(QWidget* window, double x, double bandHeight)
{
    // No window, or one without a button group, reports the default clearance and moves nothing;
    // full screen reports 20, also without moving anything.
    if (!window) return VeltaMetrics::defaultClearance;
    if (window->windowState() & Qt::WindowFullScreen) return 20;
    // By type, among the window's own children (the class has no meta-object of its own, so
    // findChild would take any widget).
    VeltaTrafficLights* lights = nullptr;
    for (QObject* child : window->children()) {
        if ((lights = dynamic_cast<VeltaTrafficLights*>(child))) break;
    }
    if (!lights) return VeltaMetrics::defaultClearance;
    QAbstractButton* close = lights->button(Role::close);
    QAbstractButton* minimise = lights->button(Role::minimise);
    double buttonHeight = close->height();
    if (buttonHeight <= 0) return VeltaMetrics::defaultClearance;
    // The step between buttons is read from their current positions; a step of 10 or less is
    // replaced by 23 for buttons at least 13.5 tall, else 20.
    double c = minimise->x() - close->x();
    if (c <= 10) c = buttonHeight >= 13.5 ? 23 : 20;

    // The group spans the band; its buttons sit centred in it.
    auto place = [](QWidget* widget, const QRect& target) {
        if (std::abs(widget->x() - target.x()) > 0.25 || std::abs(widget->y() - target.y()) > 0.25
            || std::abs(widget->width() - target.width()) > 0.25 || std::abs(widget->height() - target.height()) > 0.25)
            widget->setGeometry(target);
    };
    int band = static_cast<int>(std::round(bandHeight));
    // Example: x 12, buttons 12 wide, step 20 and a band 38 high give a group 12 + 12 + 40 + 12 =
    // 76 wide, buttons at y 13 and x 12, 32, 52, and a clearance of max(ceil(12 + 12 + 40 − 40),
    // 20) = 24.
    place(lights, QRect(0, 0, static_cast<int>(std::ceil(x + close->width() + 2 * c + x)), band));
    int y = static_cast<int>(std::round(std::max((bandHeight - buttonHeight) / 2, 0.0)));
    int left = static_cast<int>(std::round(x));
    int step = static_cast<int>(std::round(c));
    place(close, QRect(left, y, close->width(), close->height()));
    place(minimise, QRect(left + step, y, minimise->width(), minimise->height()));
    QAbstractButton* zoom = lights->button(Role::zoom);
    place(zoom, QRect(left + 2 * step, y, zoom->width(), zoom->height()));
    // Raising keeps the buttons above siblings created later, such as a drag area under the title
    // band.
    lights->raise();
    return std::max(std::ceil(x + close->width() + 2 * c - 40), 20.0);
}

VeltaTrafficLightPin::VeltaTrafficLightPin(QWidget* window, std::function<void(double)> onClearanceChanged)
    : window_(window)
    , onClearanceChanged_(std::move(onClearanceChanged))
{
    // window_ is a QPointer, so if the window is destroyed it reads as null and both the
    // destructor and apply skip it.
    if (window_) window_->installEventFilter(this);
}

VeltaTrafficLightPin::~VeltaTrafficLightPin()
{
    if (window_) window_->removeEventFilter(this);
}

void VeltaTrafficLightPin::apply()
{
    if (!window_ || isAdjusting_) return;
    // The flag keeps an apply reached while a layout is running from starting a second one; the
    // clearance is reported only after the flag is cleared.
    isAdjusting_ = true;
    double clearance = VeltaTrafficLights::layout(window_, VeltaMetrics::trafficLightX, VeltaMetrics::toolbarHeight);
    isAdjusting_ = false;
    if (onClearanceChanged_) onClearanceChanged_(clearance);
}

bool VeltaTrafficLightPin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_) return false;
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
    case QEvent::ScreenChangeInternal:
    case QEvent::UpdateLater:
        apply();
        break;
    default:
        break;
    }
    // The filter only observes: the window still receives every event.
    return false;
}

} // namespace tovaro
