#pragma once

#include "ui/qt/RemoteMenuBarState.h"

#include <QColor>
#include <QImage>
#include <QString>

namespace tovaro {

// The menu-bar icon: a small remote whose drawing tells the state, 20 × 18 points. Template
// images are drawn in black (at the state's opacity) for the tray host to recolour with the
// panel's foreground; the streaming icon is not a template: it carries its own colours, white on
// a dark bar or black on a light one, with a red sound mark.
class RemoteMenuBarIcon {
public:
    static constexpr double width = 20;
    static constexpr double height = 18;

    struct Image {
        QImage image; // at the requested scale; devicePixelRatio set accordingly
        bool isTemplate;
        QString accessibilityDescription;
    };

    static Image image(RemoteMenuBarState state, bool isDarkMenuBar, double scale = 1.0);

    // A template image recoloured: every pixel takes `color`, keeping its own opacity.
    static QImage tinted(const QImage& templateImage, const QColor& color);

    // Where the body's left edge sits in each state (the body is 8.4 × 15.4 from y = 1.3, in the
    // icon's own y-up coordinates).
    static double bodyX(RemoteMenuBarState state);
};

} // namespace tovaro
