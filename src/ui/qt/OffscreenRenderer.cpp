#include "ui/qt/OffscreenRenderer.h"

#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaMotion.h"
#include "ui/qt/MenuBarPopoverView.h"
#include "ui/qt/RemoteMenuBarIcon.h"

#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace tovaro {

std::unique_ptr<QApplication> ensureOffscreenApplication()
{
    if (QCoreApplication::instance()) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw std::runtime_error("drawing views needs a widget application");
        return nullptr;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "tovaro";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

QImage renderToImage(QWidget& widget, double scale, std::optional<QSize> size)
{
    // Shown without a screen so that layouts run and sizes settle as in a real window.
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (widget.layout()) widget.layout()->activate();
    widget.resize(size.value_or(widget.sizeHint()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QSize pixels(
        static_cast<int>(std::ceil(widget.width() * scale)), static_cast<int>(std::ceil(widget.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage renderPopover(RemoteBarViewModel& viewModel, UserDefaults& defaults, const RenderEnvironment& environment,
    std::optional<PopoverDrawerTab> drawer)
{
    // A still picture: nothing mid-animation.
    bool reduced = VeltaMotion::reduceMotion();
    VeltaMotion::setReduceMotion(true);
    if (drawer) viewModel.debugPopoverDrawer.set(std::string(rawValue(*drawer)));
    MenuBarPopoverView view(viewModel, defaults);
    view.setEnvironment(environment.dark, environment.highContrast);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    int height = static_cast<int>(popoverHeight(view.fittingHeight(), std::nullopt));
    QImage image = renderToImage(view, environment.scale, QSize(static_cast<int>(popoverWidth), height));
    VeltaMotion::setReduceMotion(reduced);
    return image;
}

QImage renderMenuBarIcon(RemoteMenuBarState state, bool darkMenuBar, double scale)
{
    auto icon = RemoteMenuBarIcon::image(state, darkMenuBar, scale);
    if (!icon.isTemplate) return icon.image;
    QImage tinted = RemoteMenuBarIcon::tinted(icon.image, darkMenuBar ? QColor(Qt::white) : QColor(Qt::black));
    tinted.setDevicePixelRatio(scale);
    return tinted;
}

} // namespace tovaro
