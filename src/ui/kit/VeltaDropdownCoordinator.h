#pragma once

#include "ui/kit/VeltaDropdownLayout.h"
#include "ui/kit/VeltaMenuEntry.h"
#include "ui/kit/VeltaPalette.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tovaro {

class VeltaDropdownPanelView;
class VeltaDropdownState;

// The one dropdown panel of the application. toggle() opens a panel under (or above) an anchor
// widget, or closes it when the same owner's panel is open. While a panel is open the
// coordinator watches the application's events:
// - a mouse press inside the panel passes; one on the anchor closes the panel and is swallowed
//   (so the anchor's own click does not reopen it); any other closes it and passes on;
// - Return/Enter runs the focused entry after closing (and passes when nothing is focused),
//   Escape closes, Home/End focus the first/last selectable entry, Up/Down move the focus; other
//   keys pass;
// - the anchor's window moving, resizing, closing, hiding or losing activation closes it, as does
//   the application becoming inactive (Qt reports no clicks in other applications' windows;
//   those take the activation away, which closes the panel).
// Choosing a row closes the panel, then runs the entry's action. Main thread only.
class VeltaDropdownCoordinator : public QObject {
public:
    struct Request {
        VeltaPalette palette;
        std::vector<VeltaMenuEntry> entries;
        VeltaDropdownStyle style = VeltaDropdownStyle::select;
        double minWidth = 160;
        double maxHeight = 330;
        bool alignTrailing = false;
        std::function<void()> onDismiss;
    };

    static VeltaDropdownCoordinator& shared();

    // `owner` identifies the opener (a second toggle by it closes); the panel is placed at
    // `anchor`. Nothing opens when the anchor has no window.
    void toggle(QObject* owner, QWidget* anchor, Request request);
    void dismiss();
    bool isOpen(const QObject* owner) const;
    bool isOpen() const { return !panel_.isNull(); }

    // The open panel, for tests and for widgets that draw next to it.
    VeltaDropdownPanelView* activePanel() const;
    std::optional<VeltaDropdownLayout> activeLayout() const { return layout_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VeltaDropdownCoordinator() = default;

    bool handleMousePress(QObject* watched);
    bool handleKeyPress(QKeyEvent* event);
    void choose(int index);

    QPointer<VeltaDropdownPanelView> panel_;
    QPointer<QWidget> activeParent_;
    QPointer<QObject> activeOwner_;
    QPointer<QWidget> anchor_;
    std::shared_ptr<VeltaDropdownState> state_;
    std::optional<VeltaDropdownLayout> layout_;
    std::function<void()> onDismissCallback_;
    QMetaObject::Connection applicationState_;
    bool monitoring_ = false;
};

} // namespace tovaro
