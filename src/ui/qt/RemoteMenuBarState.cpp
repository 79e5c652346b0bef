/*
 * Converts the menu-bar state to and from its command-line name and picks the state to show from
 * the view model.
 */
#include "ui/qt/RemoteMenuBarState.h"

#include "ui/RemoteBarViewModel.h"

namespace tovaro {

std::string_view caseName(RemoteMenuBarState state)
{
    switch (state) {
    case RemoteMenuBarState::connected:
        return "connected";
    case RemoteMenuBarState::streaming:
        return "streaming";
    case RemoteMenuBarState::mouseMode:
        return "mouseMode";
    case RemoteMenuBarState::paused:
        return "paused";
    case RemoteMenuBarState::disconnected:
        return "disconnected";
    }
    // This is reached only for a value outside the five enumerators, which falls back to
    // disconnected.
    return "disconnected";
}

std::optional<RemoteMenuBarState> remoteMenuBarStateFromCaseName(std::string_view name)
{
    // Each of the five names is compared exactly and case-sensitively; any other text gives
    // nullopt.
    for (auto state : allRemoteMenuBarStates) {
        if (caseName(state) == name) return state;
    }
    return std::nullopt;
}

RemoteMenuBarState chooseRemoteMenuBarState(const RemoteBarViewModel& viewModel)
{
    // The order settles overlaps: with the microphone streaming while mapping is off, the icon
    // shows streaming, not paused.
    if (viewModel.isMicStreaming.get() || viewModel.isHandsFreeMicActive.get()) return RemoteMenuBarState::streaming;
    if (!viewModel.config->enabled) return RemoteMenuBarState::paused;
    if (viewModel.config->mouseModeEnabled) return RemoteMenuBarState::mouseMode;
    if (viewModel.deviceInfo->connected || viewModel.atvvState.get() == ATVVConnectionState::ready)
        return RemoteMenuBarState::connected;
    return RemoteMenuBarState::disconnected;
}

} // namespace tovaro
