#pragma once

#include "ui/qt/MenuBarPopoverLogic.h"
#include "ui/qt/RemoteMenuBarState.h"

#include <QImage>

#include <memory>
#include <optional>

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

// The menu-bar icon as the tray shows it: a template image takes the panel's foreground (white
// on a dark bar, black on a light one); the streaming icon keeps its own colours.
QImage renderMenuBarIcon(RemoteMenuBarState state, bool darkMenuBar, double scale);

} // namespace tovaro
