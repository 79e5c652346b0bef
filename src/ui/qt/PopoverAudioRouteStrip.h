#pragma once

#include "ui/kit/VeltaSurfaces.h"

namespace tovaro {

class RemoteBarViewModel;
class VeltaGlassButton;

// The strip under the grid: where the microphone goes (a button into the audio settings), the
// switch to the own driver when another loopback device is in use, and the automatic input
// switching toggle.
class PopoverAudioRouteStrip : public VeltaCardSurface {
public:
    PopoverAudioRouteStrip(RemoteBarViewModel& viewModel, const VeltaPalette& palette, QWidget* parent = nullptr);

    void refresh();

private:
    class RouteButton;
    class AutoSwitchToggle;

    RemoteBarViewModel& viewModel_;
    RouteButton* route_;
    VeltaGlassButton* driver_;
    AutoSwitchToggle* autoSwitch_;
};

} // namespace tovaro
