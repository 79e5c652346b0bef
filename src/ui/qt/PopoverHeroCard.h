#pragma once

#include "ui/kit/VeltaSurfaces.h"

namespace tovaro {

class LiveMiniRemoteView;
class PopoverLabel;
class RemoteBarViewModel;
class VeltaBadge;
class VeltaLiveDot;
class VeltaPopupMenu;

// The popover's top card: the live remote tile (opens the overview), the remote's name, a status
// line with a live dot, the battery and firmware (or virtual-microphone) chips, and the "more"
// menu.
class PopoverHeroCard : public VeltaCardSurface {
public:
    PopoverHeroCard(RemoteBarViewModel& viewModel, const VeltaPalette& palette, QWidget* parent = nullptr);

    void refresh();

private:
    class BatteryChip;

    RemoteBarViewModel& viewModel_;
    VeltaPalette palette_;
    LiveMiniRemoteView* remote_;
    PopoverLabel* name_;
    VeltaLiveDot* dot_;
    PopoverLabel* status_;
    BatteryChip* battery_;
    VeltaBadge* detail_;
    VeltaPopupMenu* more_;
};

} // namespace tovaro
