#pragma once

#include "core/Keys.h"

#include <cstdint>
#include <optional>

namespace tovaro {

// The configuration file names keys by macOS virtual key code, which is its format and stays so;
// inside, the application speaks of Tovaro's keys. These two calls are the one translation between
// the two. Codes of keys macOS reports for a PC keyboard name those PC keys: F13, F14 and F15 are
// Print Screen, Scroll Lock and Pause, Help is Insert and keypad Clear is Num Lock.

// The key a code names; nullopt for a code that names no key.
std::optional<Key> keyForMacKeyCode(std::uint16_t code);
std::uint16_t macKeyCode(Key key);

} // namespace tovaro
