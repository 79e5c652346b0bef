#pragma once

#include "ui/kit/VeltaMenuEntry.h"
#include "ui/kit/VeltaPalette.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

namespace tovaro {

// A label that opens a dropdown of entries (asked for at each opening) through the shared
// coordinator: clicking the label opens the menu, clicking it again closes it. While disabled it
// does not open. With autoOpen it opens by itself 0.35 s after it first appears (once). When it
// disappears while its menu is open, the menu closes.
class VeltaPopupMenu : public QWidget {
public:
    struct Options {
        VeltaDropdownStyle style = VeltaDropdownStyle::select;
        double minWidth = 160;
        double maxHeight = 330;
        bool alignTrailing = false;
        bool autoOpen = false;
    };

    // Takes ownership of the label.
    VeltaPopupMenu(const VeltaPalette& palette, QAbstractButton* label,
        std::function<std::vector<VeltaMenuEntry>()> entries, Options options, QWidget* parent = nullptr);
    ~VeltaPopupMenu() override;

    // Called whenever the menu opens or closes (the label may draw itself differently).
    std::function<void(bool)> onOpenChanged;

    void setVeltaPalette(const VeltaPalette& palette) { palette_ = palette; }
    // Replaces the function asked for the entries at each opening.
    void setEntries(std::function<std::vector<VeltaMenuEntry>()> entries) { entries_ = std::move(entries); }
    void setDisabled(bool disabled) { disabled_ = disabled; }
    bool isOpen() const { return isOpen_; }
    QAbstractButton* label() const { return label_; }
    void toggle();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setOpen(bool open);

    VeltaPalette palette_;
    QAbstractButton* label_;
    std::function<std::vector<VeltaMenuEntry>()> entries_;
    Options options_;
    bool disabled_ = false;
    bool isOpen_ = false;
    bool didAutoOpen_ = false;
};

} // namespace tovaro
