/*
 * Reads the desktop's colour scheme and watches it for changes. desktopPrefersDark asks Qt's style
 * hints from 6.5 on, and otherwise judges by how light the window colour is. The watcher filters
 * application palette and theme events and, from 6.5 on, also colorSchemeChanged, passing each one
 * to onChanged.
 */
#include "ui/qt/DesktopAppearance.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QStyleHints>

namespace tovaro {

bool desktopPrefersDark()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const Qt::ColorScheme scheme = QGuiApplication::styleHints()->colorScheme();
    // An Unknown scheme falls through to the palette test.
    if (scheme != Qt::ColorScheme::Unknown) return scheme == Qt::ColorScheme::Dark;
#endif
    // Lightness runs from 0 to 255; a window colour of #303030 has lightness 48, which counts as
    // dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool desktopPrefersHighContrast()
{
    return false;
}

DesktopAppearanceWatcher::DesktopAppearanceWatcher(QObject* parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // One desktop change may reach onChanged through both this signal and the event filter.
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, [this] {
        if (onChanged) onChanged();
    });
#endif
}

bool DesktopAppearanceWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp
        && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)) {
        if (onChanged) onChanged();
    }
    // Returns false so the event still reaches the application.
    return false;
}

} // namespace tovaro
