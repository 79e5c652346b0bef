#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tovaro {

// The window's close, minimise and zoom buttons, drawn by the kit in the custom title band of a
// frameless window (the window system's own buttons do not exist there). They keep the familiar
// look: three 12-point coloured circles, 20 points apart, whose glyphs show while the pointer is
// over the group.
class VeltaTrafficLights : public QWidget {
public:
    enum class Role { close, minimise, zoom };

    static constexpr double buttonSize = 12;
    static constexpr double spacing = 20;

    explicit VeltaTrafficLights(QWidget* window);

    QAbstractButton* button(Role role) const;

    // Places the buttons of `window` at `x` in a title band `bandHeight` high and returns the
    // width content must leave free at the band's left: 20 in full screen (nothing is moved),
    // the default clearance when the window has no buttons, else
    // max(ceil(x + button width + 2 × spacing − 40), 20).
    static double layout(QWidget* window, double x, double bandHeight);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Light;
    Light* close_;
    Light* minimise_;
    Light* zoom_;
};

// Keeps a window's buttons placed while the window is shown, activated, resized, moved, changes
// state or screen, and reports the clearance after each placement. Lives as long as its owner
// keeps it; removing it stops the watching.
class VeltaTrafficLightPin : public QObject {
public:
    VeltaTrafficLightPin(QWidget* window, std::function<void(double)> onClearanceChanged);
    ~VeltaTrafficLightPin() override;

    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    std::function<void(double)> onClearanceChanged_;
    bool isAdjusting_ = false;
};

} // namespace tovaro
