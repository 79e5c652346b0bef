#pragma once

#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

namespace tovaro {

class MenuBarPopoverView;
class RemoteBarViewModel;
class UserDefaults;

// The popover as a window of its own: frameless and translucent, 348 points wide and as high
// as the sizing rule gives for its content on the screen it opens on, placed under the tray
// icon (above it when the panel is at the bottom) or, when the tray host tells no place, at the
// top-right corner of the available screen area.
//
// Desktops give no global mouse monitor, so "a click outside" is what can be seen from here: a
// press in any other window of the application, and the application losing activation (a click
// in another application's window takes it away). Escape closes it too. Each close is reported
// once through onClosed, with the reason.
//
// Main thread only.
class PopoverWindow : public QWidget {
public:
    enum class CloseReason { requested, outsideClick, deactivated, escape };

    // Distance kept from the tray icon and from the screen's edges, in points.
    static constexpr int anchorGap = 4;
    static constexpr int screenMargin = 6;

    // The view model and the user defaults must outlive the window.
    PopoverWindow(RemoteBarViewModel& viewModel, UserDefaults& defaults);
    ~PopoverWindow() override;

    MenuBarPopoverView& view() { return *view_; }
    void setEnvironment(bool systemDark, bool highContrast);

    // Sizes, places and shows the popover at the tray icon's `anchor` (empty when unknown).
    void present(const QRect& anchor, bool activate);
    // Closes it (nothing when hidden); reported as requested.
    void dismiss();

    // The sizing rule for the current content on the screen the popover is on; with
    // keepTopPinned the edge at the tray icon stays where it is.
    void syncContentSize(bool keepTopPinned);

    // Where a popover of `size` goes for an anchor (empty: none) on a screen's available area.
    struct Placement {
        QPoint topLeft;
        bool growsUpward = false; // opened above the anchor: its bottom edge stays put
    };
    static Placement placement(const QRect& anchor, const QRect& available, const QSize& size);

    std::function<void(CloseReason reason)> onClosed;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void close(CloseReason reason);
    QScreen* screenFor(const QRect& anchor) const;
    bool ownsWidget(const QWidget* widget) const;

    MenuBarPopoverView* view_;
    QRect anchor_;
    bool growsUpward_ = false;
    std::optional<CloseReason> closing_;
};

} // namespace tovaro
