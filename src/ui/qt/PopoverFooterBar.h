#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QWidget>

namespace tovaro {

class RemoteBarViewModel;
class VeltaGlassButton;

// The popover's bottom row: the channel status chips (a button into the permission settings),
// quitting, and the way into the main window.
class PopoverFooterBar : public QWidget {
public:
    PopoverFooterBar(RemoteBarViewModel& viewModel, const VeltaPalette& palette, QWidget* parent = nullptr);

    void refresh();

protected:
    // The quit button is highlighted while the pointer is over it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class StatusChips;

    RemoteBarViewModel& viewModel_;
    StatusChips* status_;
    VeltaGlassButton* quit_;
};

} // namespace tovaro
