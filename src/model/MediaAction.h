#pragma once

#include "core/Keys.h"
#include "core/RawValue.h"

#include <cstdint>
#include <string_view>

namespace tovaro {

// A system media key. The raw values are snake case and differ from the case names; the stored
// form and every comparison use the raw values.
enum class MediaAction : std::uint8_t {
    volumeUp, // "volume_up"
    volumeDown, // "volume_down"
    mute, // "mute"
    playPause, // "play_pause"
    nextTrack, // "next"
    previousTrack, // "previous"
};

std::string_view rawValue(MediaAction media);
std::string_view label(MediaAction media);
// The key posted for it.
MediaKey mediaKey(MediaAction media);

template <> std::span<const MediaAction> allCases<MediaAction>();

} // namespace tovaro
