#pragma once

#include "model/ActionKind.h"
#include "model/DesktopFlavour.h"
#include "model/KeymapCalloutInfo.h"
#include "model/MappedAction.h"
#include "ui/qt/ActionEditingServices.h"
#include "ui/qt/MenuBarPopoverLogic.h"
#include "ui/qt/RemoteMenuBarState.h"
#include "ui/qt/SettingsWindowServices.h"

#include <QImage>

#include <memory>
#include <optional>
#include <string>

class QApplication;
class QWidget;

namespace tovaro {

class RemoteBarViewModel;
class UserDefaults;

// Pictures of the views without a display: what the snapshot command writes and what tests and
// reviewers look at. Needs a QApplication (any platform; the offscreen one is enough).
struct RenderEnvironment {
    bool dark = false; // the desktop's colour scheme, for views that follow the system
    bool highContrast = false;
    double scale = 1; // device pixels per point
};

// The application object drawing needs. Pictures never need a display: when the caller made no
// application, an offscreen one is made for the caller to keep while it draws; otherwise null.
// Throws when the caller's application is not a widget application.
std::unique_ptr<QApplication> ensureOffscreenApplication();

// Lays the widget out (as a shown window would be, without showing it on a screen) at `size`,
// or at its preferred size, and paints it with its children onto a transparent image.
QImage renderToImage(QWidget& widget, double scale, std::optional<QSize> size = std::nullopt);

// The popover as it opens: 348 points wide, as high as the sizing rule gives for its content
// with no screen. `drawer` opens that drawer tab through the view model's override, as the
// start-up switch does.
QImage renderPopover(RemoteBarViewModel& viewModel, UserDefaults& defaults, const RenderEnvironment& environment,
    std::optional<PopoverDrawerTab> drawer = std::nullopt);

// The settings window's content at its first size (1100 × 720 points) showing the view model's
// page and section.
QImage renderSettingsWindow(RemoteBarViewModel& viewModel, const RenderEnvironment& environment,
    const SettingsWindowServices& services, QSize size = QSize(1100, 720));

// The keymap guide alone (legend, remote, cards), as the pre-rendered picture shows it.
inline constexpr QSize keymapGuideSize{1000, 660};
QImage renderKeymapGuide(RemoteBarViewModel& viewModel, const RenderEnvironment& environment, DesktopFlavour flavour,
    QSize size = keymapGuideSize);
// The same as an SVG file whose texts stay texts; false (with `error`) when it cannot be written.
bool writeKeymapGuideSVG(RemoteBarViewModel& viewModel, const RenderEnvironment& environment, DesktopFlavour flavour,
    const std::string& path, std::string* error, QSize size = keymapGuideSize);

// The group of the guide's callout that holds a code, or a group of the code alone; the quick
// editor is drawn on that group with the code selected.
KeymapEditGroup quickEditorGroup(const std::string& code);
QImage renderQuickEditor(RemoteBarViewModel& viewModel, const RenderEnvironment& environment,
    const ActionEditingServices& services, const std::string& code);

// The custom action editor opened on an example action of a kind (for the back button's press).
MappedAction exampleAction(ActionKind kind);
QImage renderActionEditor(const RenderEnvironment& environment, ActionKind kind, DesktopFlavour flavour);

// The menu-bar icon as the tray shows it: a template image takes the panel's foreground (white
// on a dark bar, black on a light one); the streaming icon keeps its own colours.
QImage renderMenuBarIcon(RemoteMenuBarState state, bool darkMenuBar, double scale);

} // namespace tovaro
