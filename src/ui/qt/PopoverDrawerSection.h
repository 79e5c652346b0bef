#pragma once

#include "ui/kit/VeltaPalette.h"
#include "ui/qt/MenuBarPopoverLogic.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace tovaro {

class PopoverLabel;
class RemoteBarViewModel;
class UserDefaults;
class VeltaIconButton;

// The popover's small drawer: two pills open the cheat sheet or the latest signals (or close the
// open one); on the right a button into the matching page, or the last status text while the
// drawer is closed. The chosen tab is remembered in the user defaults.
class PopoverDrawerSection : public QWidget {
public:
    PopoverDrawerSection(
        RemoteBarViewModel& viewModel, UserDefaults& defaults, const VeltaPalette& palette, QWidget* parent = nullptr);

    void refresh();
    PopoverDrawerTab shownTab() const { return shownTab_; }

private:
    class DrawerPill;
    class GuidePicture;

    void rebuildContent(PopoverDrawerTab tab);
    QWidget* makeCheatSheet();
    QWidget* makeSignals();

    RemoteBarViewModel& viewModel_;
    UserDefaults& defaults_;
    VeltaPalette palette_;
    DrawerPill* keymapPill_;
    DrawerPill* signalsPill_;
    VeltaIconButton* openButton_;
    PopoverLabel* lastSignal_;
    QVBoxLayout* content_;
    QWidget* body_ = nullptr;
    PopoverDrawerTab shownTab_ = PopoverDrawerTab::none;
    // What the content shows now; it is rebuilt only when this changes.
    std::vector<ShortcutPill> shownPills_;
    std::vector<SignalRow> shownRows_;
    bool built_ = false;
};

} // namespace tovaro
