#pragma once

#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

namespace tovaro {

class RemoteBarViewModel;
class VeltaTrafficLightPin;
class VeltaTrafficLights;

// The settings window: frameless, 1100 × 720 points when first shown, at least 860 × 580, its
// content filling it under the kit's title band: the window's own close, minimise and zoom
// buttons at the band's left, and a press on the band that no control takes moves the window
// through the window system. Closing only hides it, so the next opening shows the same window
// with its state. The placement of the buttons is kept by a pin that reports the clearance the
// content must leave free into the view model.
//
// Its content comes through one seam: the factory the application installs. Without one the
// window shows the page rail and the page titles (SettingsShellView).
//
// Main thread only.
class SettingsWindow : public QWidget {
public:
    static constexpr QSize initialSize{1100, 720};
    static constexpr QSize minimumContentSize{860, 580};

    struct Content {
        QWidget* widget = nullptr; // owned by the window once made
        // The desktop's colour scheme and contrast; may be empty.
        std::function<void(bool systemDark, bool highContrast)> setEnvironment;
    };
    using ContentFactory = std::function<Content(RemoteBarViewModel& viewModel, QWidget* parent)>;

    // The view model must outlive the window.
    SettingsWindow(RemoteBarViewModel& viewModel, const ContentFactory& factory = {});
    ~SettingsWindow() override;

    QWidget* content() const { return content_.widget; }
    VeltaTrafficLights* trafficLights() const { return lights_; }
    void setEnvironment(bool systemDark, bool highContrast);

    // Shows it and brings it to the front; with `activate` it also takes the keyboard.
    void bringForward(bool activate);
    // Places the window buttons again and reports the clearance.
    void relayoutTrafficLights();

    // The window was closed by the user (it is hidden, not gone).
    std::function<void()> onClosed;
    // It became the active window.
    std::function<void()> onActivated;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    RemoteBarViewModel& viewModel_;
    Content content_;
    VeltaTrafficLights* lights_;
    std::unique_ptr<VeltaTrafficLightPin> pin_;
};

} // namespace tovaro
