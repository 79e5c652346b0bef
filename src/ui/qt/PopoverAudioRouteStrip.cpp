/*
 * Builds a sub-card row with three parts: a route button showing the microphone path, a driver
 * button and an auto-switch pill. Every click is forwarded to the view model as a PopoverCommand
 * through perform. refresh then reads audioRoute(viewModel_) and pushes the path, the driver
 * button's visibility, title and enabled state, and the toggle's checked state into the widgets.
 * The toggle never flips itself, so its state always reflects the last refresh, not the click.
 */
#include "ui/qt/PopoverAudioRouteStrip.h"

#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaButtonContent.h"
#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaGlassButton.h"
#include "ui/kit/VeltaSymbols.h"
#include "ui/qt/MenuBarPopoverLogic.h"
#include "ui/qt/MenuBarPopoverTexts.h"
#include "ui/qt/PopoverText.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace tovaro {

// The "waveform" symbol and the microphone path, elided in the middle.
class PopoverAudioRouteStrip::RouteButton : public QAbstractButton {
public:
    // The route button is fixed at 26 high and stretches sideways; its help text comes from
    // routeHelp.
    explicit RouteButton(const VeltaPalette& palette, QWidget* parent)
        : QAbstractButton(parent)
        , palette_(palette)
    {
        setObjectName("routeButton");
        setToolTip(qtText(popoverTexts::routeHelp));
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFont(veltaFont(11.5, QFont::Medium));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(26);
    }
    QSize sizeHint() const override { return QSize(120, 26); }
    QSize minimumSizeHint() const override { return QSize(40, 26); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The rounded hover background appears only while the pointer is over the button.
        bool hovered = underMouse();
        if (hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette_.rowHover);
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        // The 13-point symbol sits at x 6, vertically centred: its top is at 26 / 2 - 6.5 = 6.5.
        paintVeltaSymbol(painter, "waveform", QRectF(6, height() / 2.0 - 6.5, 13, 13), palette_.accentSoftFg);
        painter.setPen(hovered ? palette_.text : palette_.inkSecondary);
        // The text starts at 25 (6 + 13 + 6) and leaves 6 on the right, hence width - 31.
        QRectF textRect(25, 0, width() - 31, height());
        // Eliding in the middle keeps both the start and the end of a long path visible.
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetricsF(font()).elidedText(text(), Qt::ElideMiddle, textRect.width()));
    }

private:
    VeltaPalette palette_;
};

// "自动切麦" with a 5.5-point state dot: success when on, muted when off.
class PopoverAudioRouteStrip::AutoSwitchToggle : public QAbstractButton {
public:
    explicit AutoSwitchToggle(const VeltaPalette& palette, QWidget* parent)
        : QAbstractButton(parent)
        , palette_(palette)
    {
        setObjectName("autoSwitchToggle");
        setCheckable(true);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setText(qtText(popoverTexts::autoSwitchMic));
        setFont(veltaFont(11, QFont::Medium));
        setFixedHeight(24);
    }
    QSize sizeHint() const override
    {
        // Width = 8 left pad + 5.5 dot + 5 spacing + text advance + 9 right pad, rounded up.
        return QSize(
            static_cast<int>(std::ceil(8 + 5.5 + 5 + QFontMetricsF(font()).horizontalAdvance(text()) + 9)), 24);
    }
    // Success colour when checked, muted ink at 60% when not.
    QColor dotColor() const { return isChecked() ? palette_.success : veltaOpacity(palette_.inkMuted, 0.6); }

protected:
    // The view model decides: a click asks for the change and the refresh shows it.
    void nextCheckState() override { }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-point inset keeps the hairline pen inside the widget; a radius of half the
        // height makes a capsule.
        QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(palette_.pillBorder, palette_.hairline()));
        painter.setBrush(underMouse() ? palette_.fieldHover : palette_.fieldBg);
        painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
        VeltaButtonContent content;
        content.title = text();
        content.dotColor = dotColor();
        content.dotSize = 5.5;
        content.font = font();
        content.spacing = 5;
        // Title ink is full text colour when checked and muted when unchecked.
        content.paint(painter, area, isChecked() ? palette_.text : palette_.inkMuted);
    }

private:
    VeltaPalette palette_;
};

PopoverAudioRouteStrip::PopoverAudioRouteStrip(
    RemoteBarViewModel& viewModel, const VeltaPalette& palette, QWidget* parent)
    : VeltaCardSurface(palette, Kind::subCard, 12, parent)
    , viewModel_(viewModel)
{
    setObjectName("audioRouteStrip");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 5, 4);
    row->setSpacing(6);
    route_ = new RouteButton(palette, this);
    connect(
        route_, &QAbstractButton::clicked, this, [this] { perform(viewModel_, PopoverCommand::openAudioSettings); });
    // Stretch 1 lets the route button take the leftover width, while the driver button and the
    // toggle keep their size hints.
    row->addWidget(route_, 1);

    VeltaGlassButtonOptions driverOptions;
    driverOptions.height = 24;
    driverOptions.padX = 9;
    driverOptions.fontSize = 11;
    driverOptions.capsule = true;
    driverOptions.highlighted = true;
    // This title is only initial; each refresh replaces it with route.driverButtonTitle.
    driver_ = new VeltaGlassButton(palette, qtText(popoverTexts::switchToOwnDriver), driverOptions, this);
    driver_->setObjectName("driverButton");
    connect(driver_, &QAbstractButton::clicked, this, [this] { perform(viewModel_, PopoverCommand::installDriver); });
    row->addWidget(driver_);

    autoSwitch_ = new AutoSwitchToggle(palette, this);
    connect(autoSwitch_, &QAbstractButton::clicked, this,
        [this] { perform(viewModel_, PopoverCommand::toggleAutoSwitch); });
    row->addWidget(autoSwitch_);
    // Fills the widgets from the view model before the strip is first shown.
    refresh();
}

void PopoverAudioRouteStrip::refresh()
{
    // A fresh snapshot on each call; nothing is cached between refreshes.
    AudioRoute route = audioRoute(viewModel_);
    route_->setText(qtText(route.path));
    route_->update();
    driver_->setVisible(route.showsDriverButton);
    driver_->setTitle(qtText(route.driverButtonTitle));
    driver_->setEnabled(route.driverButtonEnabled);
    // The only place the toggle's checked state changes, because nextCheckState does nothing.
    autoSwitch_->setChecked(route.autoSwitch);
    autoSwitch_->update();
}

} // namespace tovaro
