/*
 * Renders the app's views to images, and the keymap guide to SVG, without a display. renderToImage
 * is the shared path: it shows the widget off screen, flushes posted layout requests, sizes the
 * widget, then paints it and its children onto a transparent image whose device pixel ratio is the
 * scale. Each entry point first forces reduced motion so that animations sit at their end state,
 * either through StillMotion or by saving and restoring the setting by hand. It then builds the
 * view on the caller's view model and a palette drawn from the environment. The setting is
 * restored when the entry point returns.
 */
#include "ui/qt/OffscreenRenderer.h"
#include "ui/qt/QtApplicationSetup.h"

#include "model/RemoteButtonCatalog.h"
#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaAuroraBackground.h"
#include "ui/kit/VeltaMotion.h"
#include "ui/qt/ActionEditorLogic.h"
#include "ui/qt/CustomActionEditorSheet.h"
#include "ui/qt/KeymapGuideLogic.h"
#include "ui/qt/KeymapGuideStageView.h"
#include "ui/qt/KeymapQuickEditorSheet.h"
#include "ui/qt/MenuBarPopoverView.h"
#include "ui/qt/PopoverText.h"
#include "ui/qt/RemoteMenuBarIcon.h"
#include "ui/qt/SettingsWindowLogic.h"
#include "ui/qt/SettingsWindowView.h"

#include <QApplication>
#include <QFileInfo>
#include <QLayout>
#include <QPainter>
#include <QSvgGenerator>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace tovaro {

std::unique_ptr<QApplication> ensureOffscreenApplication()
{
    // The work is left to makeQtApplication with the offscreen platform.
    return makeQtApplication(QtPlatform::offscreen);
}

QImage renderToImage(QWidget& widget, double scale, std::optional<QSize> size)
{
    // Shown without a screen so that layouts run and sizes settle as in a real window.
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    // Layout requests are flushed before activate() so that sizeHint reflects settled children.
    // They are flushed again after the resize so the children follow the new size.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (widget.layout()) widget.layout()->activate();
    widget.resize(size.value_or(widget.sizeHint()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Pixel sizes round up: 348 points at scale 1.5 give 522 pixels, and 349 points give
    // ceil(523.5), which is 524.
    QSize pixels(
        static_cast<int>(std::ceil(widget.width() * scale)), static_cast<int>(std::ceil(widget.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage is not cleared, so it is filled with transparent pixels first. That keeps
    // rounded corners see-through.
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, without DrawWindowBackground, so just the paint events of the
    // widget and its children reach the image.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage renderPopover(RemoteBarViewModel& viewModel, UserDefaults& defaults, const RenderEnvironment& environment,
    std::optional<PopoverDrawerTab> drawer)
{
    // A still picture: nothing mid-animation.
    bool reduced = VeltaMotion::reduceMotion();
    VeltaMotion::setReduceMotion(true);
    // The override is set before the view exists, so the first build() already opens that drawer
    // tab.
    if (drawer) viewModel.debugPopoverDrawer.set(std::string(rawValue(*drawer)));
    MenuBarPopoverView view(viewModel, defaults);
    view.setEnvironment(environment.dark, environment.highContrast);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // With no screen the cap is 864: a fitting height of 500 stays 500, and 1000 becomes 864.
    int height = static_cast<int>(popoverHeight(view.fittingHeight(), std::nullopt));
    // The size is passed explicitly, so renderToImage does not fall back to the view's sizeHint.
    QImage image = renderToImage(view, environment.scale, QSize(static_cast<int>(popoverWidth), height));
    VeltaMotion::setReduceMotion(reduced);
    return image;
}

namespace {

// A still picture: nothing mid-animation while it is taken.
class StillMotion {
public:
    // Remembers the caller's setting and restores it in the destructor, so it comes back on every
    // exit from the scope, exceptions included.
    StillMotion()
        : reduced_(VeltaMotion::reduceMotion())
    {
        VeltaMotion::setReduceMotion(true);
    }
    ~StillMotion() { VeltaMotion::setReduceMotion(reduced_); }

private:
    bool reduced_;
};

// The view model's appearance mode is combined with the environment's dark flag, and the contrast
// flag is passed through unchanged.
VeltaPalette environmentPalette(const RemoteBarViewModel& viewModel, const RenderEnvironment& environment)
{
    return VeltaPalette(isEffectivelyDark(viewModel.appearanceMode.get(), environment.dark), environment.highContrast);
}

} // namespace

QImage renderSettingsWindow(RemoteBarViewModel& viewModel, const RenderEnvironment& environment,
    const SettingsWindowServices& services, QSize size)
{
    StillMotion still;
    SettingsWindowView view(viewModel, services);
    // The settings view is given the environment itself and chooses its own palette.
    view.setEnvironment(environment.dark, environment.highContrast);
    return renderToImage(view, environment.scale, size);
}

QImage renderKeymapGuide(
    RemoteBarViewModel& viewModel, const RenderEnvironment& environment, DesktopFlavour flavour, QSize size)
{
    StillMotion still;
    VeltaPalette palette = environmentPalette(viewModel, environment);
    ActionEditingServices services;
    services.flavour = flavour;
    KeymapGuideStageView stage(viewModel, palette, services);
    // The picture stands on its own: the window's background goes behind it.
    QImage image = renderToImage(stage, environment.scale, size);
    QImage framed(image.size(), QImage::Format_ARGB32_Premultiplied);
    framed.setDevicePixelRatio(environment.scale);
    QPainter painter(&framed);
    paintVeltaAurora(painter, QRectF(QPointF(0, 0), QSizeF(size)), palette, false);
    painter.drawImage(QPointF(0, 0), image);
    painter.end();
    return framed;
}

bool writeKeymapGuideSVG(RemoteBarViewModel& viewModel, const RenderEnvironment& environment, DesktopFlavour flavour,
    const std::string& path, std::string* error, QSize size)
{
    StillMotion still;
    VeltaPalette palette = environmentPalette(viewModel, environment);
    ActionEditingServices services;
    services.flavour = flavour;
    KeymapGuideStageView stage(viewModel, palette, services);
    // SVG output cannot go through renderToImage. The stage is laid out here and painted directly
    // through paintStage onto the SVG painter, which keeps texts as vector text.
    stage.setAttribute(Qt::WA_DontShowOnScreen);
    stage.show();
    stage.resize(size);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    QSvgGenerator svg;
    svg.setFileName(qtText(path));
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(96);
    svg.setTitle("Tovaro keymap");
    QPainter painter;
    // If the painter cannot begin on the generator, the function reports the path and nothing is
    // drawn.
    if (!painter.begin(&svg)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    paintVeltaAurora(painter, QRectF(QPointF(0, 0), QSizeF(size)), palette, false);
    stage.paintStage(painter);
    painter.end();
    // A painter that began does not by itself prove that the file exists afterwards, so the file
    // is checked once painting has ended.
    if (!QFileInfo(qtText(path)).isFile()) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

KeymapEditGroup quickEditorGroup(const std::string& code)
{
    // Callouts come from the default configuration with the macOS flavour, not from any view
    // model, and the first callout whose codes contain the code is used.
    for (const auto& info : buildCalloutList(AppConfig::defaultConfig(), std::nullopt, DesktopFlavour::macOS)) {
        if (std::find(info.codes.begin(), info.codes.end(), code) != info.codes.end()) return editGroup(info);
    }
    return KeymapEditGroup{code, code, {code}};
}

QImage renderQuickEditor(RemoteBarViewModel& viewModel, const RenderEnvironment& environment,
    const ActionEditingServices& services, const std::string& code)
{
    StillMotion still;
    KeymapEditGroup group = quickEditorGroup(code);
    KeymapQuickEditorSheet sheet(viewModel, environmentPalette(viewModel, environment), group, services);
    sheet.selectCode(code);
    // No size is given, so the sheet is drawn at its preferred size.
    return renderToImage(sheet, environment.scale);
}

// Gives each kind one fixed sample of parameters. none and toggleMouseMode set nothing but the
// kind.
MappedAction exampleAction(ActionKind kind)
{
    MappedAction action;
    action.kind = kind;
    switch (kind) {
    case ActionKind::keyCombo:
        action.keyCode = 21;
        action.modifiers = std::vector<std::string>{"shift", "command"};
        break;
    case ActionKind::modifierTap:
    case ActionKind::modifierHold:
    case ActionKind::doubleModifier:
        action.modifier = "rightOption";
        break;
    case ActionKind::modifierChord:
        action.modifiers = std::vector<std::string>{"fn", "shift"};
        break;
    case ActionKind::media:
        action.mediaKey = "volume_down";
        action.repeatable = true;
        break;
    case ActionKind::system:
        action.systemAction = "spotlight";
        break;
    case ActionKind::text:
        action.payload = "你好，世界";
        break;
    case ActionKind::shell:
        action.payload = "open -a Terminal";
        break;
    case ActionKind::openApp:
        action.payload = "/Applications/Safari.app";
        break;
    case ActionKind::none:
    case ActionKind::toggleMouseMode:
        break;
    }
    return action;
}

QImage renderActionEditor(const RenderEnvironment& environment, ActionKind kind, DesktopFlavour flavour)
{
    StillMotion still;
    ButtonBinding back;
    // The loop keeps the last binding with that code. If there is none, back stays a
    // default-constructed ButtonBinding.
    for (const auto& binding : RemoteButtonCatalog::defaultBindings())
        if (binding.code == "0x0224") back = binding;
    // The palette here comes from the environment alone, with no view-model appearance mode
    // involved.
    CustomActionEditorSheet sheet(VeltaPalette(environment.dark, environment.highContrast),
        qtText(editorTitle(back, false)), exampleAction(kind), flavour, nullptr);
    return renderToImage(sheet, environment.scale);
}

QImage renderMenuBarIcon(RemoteMenuBarState state, bool darkMenuBar, double scale)
{
    auto icon = RemoteMenuBarIcon::image(state, darkMenuBar, scale);
    // A non-template icon keeps its own colours. A template icon is tinted white for a dark bar
    // and black for a light one, and the tinted copy is given the scale as its pixel ratio.
    if (!icon.isTemplate) return icon.image;
    QImage tinted = RemoteMenuBarIcon::tinted(icon.image, darkMenuBar ? QColor(Qt::white) : QColor(Qt::black));
    tinted.setDevicePixelRatio(scale);
    return tinted;
}

} // namespace tovaro
