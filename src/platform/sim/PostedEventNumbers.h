#pragma once

#include "core/Keys.h"

#include <cstdint>
#include <optional>

namespace tovaro::sim {

// Transcripts write posted events in the numbers the first transcripts used, which scripts and the
// golden files read: keys by the configuration's key codes, the modifier state as a flags word of
// one bit per modifier plus one per modifier key and side, media keys by their key type.

std::uint64_t flagsWord(const ModifierKeys& modifiers);
int mediaKeyType(MediaKey key);
// The way back, for tools that replay transcripts; nullopt for a number no media key has.
std::optional<MediaKey> mediaKeyWithType(int type);

} // namespace tovaro::sim
