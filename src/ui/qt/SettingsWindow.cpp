#include "ui/qt/SettingsWindow.h"

#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaMetrics.h"
#include "ui/kit/VeltaTrafficLights.h"
#include "ui/qt/HostingTexts.h"
#include "ui/qt/SettingsShellView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace tovaro {

SettingsWindow::SettingsWindow(RemoteBarViewModel& viewModel, const ContentFactory& factory)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , viewModel_(viewModel)
{
    setObjectName("settingsWindow");
    setWindowTitle(QString::fromUtf8(
        hostingTexts::settingsWindowTitle.data(), static_cast<qsizetype>(hostingTexts::settingsWindowTitle.size())));
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(minimumContentSize);
    resize(initialSize);

    if (factory) content_ = factory(viewModel_, this);
    if (!content_.widget) {
        auto* shell = new SettingsShellView(viewModel_, this);
        content_ = Content{shell, [shell](bool dark, bool highContrast) { shell->setEnvironment(dark, highContrast); }};
    }
    content_.widget->setParent(this);
    content_.widget->setGeometry(rect());

    // Above the content, so the buttons are never covered.
    lights_ = new VeltaTrafficLights(this);
    lights_->raise();
    pin_ = std::make_unique<VeltaTrafficLightPin>(this, [this](double clearance) {
        if (std::abs(viewModel_.trafficLightClearance.get() - clearance) > 0.5)
            viewModel_.trafficLightClearance.set(clearance);
    });
    relayoutTrafficLights();

    // Centred on the screen it opens on.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

SettingsWindow::~SettingsWindow()
{
    pin_.reset();
}

void SettingsWindow::setEnvironment(bool systemDark, bool highContrast)
{
    if (content_.setEnvironment) content_.setEnvironment(systemDark, highContrast);
}

void SettingsWindow::bringForward(bool activate)
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    if (activate) activateWindow();
    relayoutTrafficLights();
    // No control starts with the focus ring.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    // Once the window system has placed and sized it, once more.
    QTimer::singleShot(0, this, [this] { relayoutTrafficLights(); });
    QTimer::singleShot(80, this, [this] { relayoutTrafficLights(); });
}

void SettingsWindow::relayoutTrafficLights()
{
    pin_->apply();
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    // Hidden, not destroyed: the window keeps its state for the next opening.
    event->accept();
    QWidget::closeEvent(event);
    if (onClosed) onClosed();
}

void SettingsWindow::mousePressEvent(QMouseEvent* event)
{
    // A press that no control took, in the title band, moves the window as a title bar would.
    if (event->button() == Qt::LeftButton && event->position().y() < VeltaMetrics::toolbarHeight) {
        if (QWindow* handle = windowHandle()) handle->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SettingsWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (content_.widget) content_.widget->setGeometry(rect());
}

void SettingsWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && onActivated) onActivated();
}

} // namespace tovaro
