#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QWidget>

namespace tovaro {

class PopoverControlTile;
class RemoteBarViewModel;
class VeltaPopupMenu;

// The two-column grid of the popover's main switches: key mapping, air mouse, the virtual
// microphone and the batch-profile menu.
class PopoverControlGrid : public QWidget {
public:
    PopoverControlGrid(RemoteBarViewModel& viewModel, const VeltaPalette& palette, QWidget* parent = nullptr);

    void refresh();

private:
    RemoteBarViewModel& viewModel_;
    PopoverControlTile* mapping_;
    PopoverControlTile* mouse_;
    PopoverControlTile* mic_;
    PopoverControlTile* profile_;
    VeltaPopupMenu* profileMenu_;
};

} // namespace tovaro
