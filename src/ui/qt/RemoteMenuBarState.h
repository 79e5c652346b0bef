#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tovaro {

class RemoteBarViewModel;

// What the menu-bar icon shows.
enum class RemoteMenuBarState { connected, streaming, mouseMode, paused, disconnected };

inline constexpr std::array<RemoteMenuBarState, 5> allRemoteMenuBarStates{RemoteMenuBarState::connected,
    RemoteMenuBarState::streaming, RemoteMenuBarState::mouseMode, RemoteMenuBarState::paused,
    RemoteMenuBarState::disconnected};

// The case's name ("connected", "mouseMode", ...), as the command line spells it.
std::string_view caseName(RemoteMenuBarState state);
std::optional<RemoteMenuBarState> remoteMenuBarStateFromCaseName(std::string_view name);

// The first that applies: streaming while the microphone streams or hands-free is on; paused
// when mapping is off; mouseMode; connected when the remote or the voice service is there;
// otherwise disconnected.
RemoteMenuBarState chooseRemoteMenuBarState(const RemoteBarViewModel& viewModel);

} // namespace tovaro
