#pragma once

#include <QObject>

#include <functional>

namespace tovaro {

// The desktop's side of the appearance: whether its colour scheme is dark. Qt from 6.5 reports
// the scheme itself; before that, the platform theme's palette tells it (a dark desktop theme
// gives a dark window colour). Increased contrast is not reported by Qt on Linux: false.
bool desktopPrefersDark();
bool desktopPrefersHighContrast();

// Calls onChanged when the desktop's colour scheme or palette changes. Main thread only.
class DesktopAppearanceWatcher : public QObject {
public:
    explicit DesktopAppearanceWatcher(QObject* parent = nullptr);
    std::function<void()> onChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tovaro
