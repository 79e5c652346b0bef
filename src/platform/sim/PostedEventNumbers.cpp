/*
 * Converts between the key types and the numbers used in transcripts, through two fixed tables.
 * One maps each modifier key to its bits in the flags word, and the other maps media keys to type
 * numbers in both directions.
 */
#include "platform/sim/PostedEventNumbers.h"

#include "platform/KeyEventMonitor.h"

#include <array>

namespace tovaro::sim {

namespace {

// The flags word is the one key events carry to the application's own windows.
using namespace eventFlags;

struct ModifierBits {
    Key key;
    // With left shift held, the word is nonCoalesced | shift | 0x2; with both shifts held it is
    // nonCoalesced | shift | 0x6.
    std::uint64_t bits; // the modifier's bit and the bit of its key and side
};

constexpr std::array modifierBits{
    ModifierBits{Key::leftControl, control | 0x1},
    ModifierBits{Key::leftShift, shift | 0x2},
    ModifierBits{Key::rightShift, shift | 0x4},
    ModifierBits{Key::leftMeta, command | 0x8},
    ModifierBits{Key::rightMeta, command | 0x10},
    ModifierBits{Key::leftAlt, alternate | 0x20},
    ModifierBits{Key::rightAlt, alternate | 0x40},
    ModifierBits{Key::rightControl, control | 0x2000},
    ModifierBits{Key::fn, secondaryFn},
};

struct MediaType {
    MediaKey key;
    int type;
};

// The type numbers are distinct, so each of the six keys converts to its number and back to
// itself.
constexpr std::array mediaTypes{
    MediaType{MediaKey::volumeUp, 0},
    MediaType{MediaKey::volumeDown, 1},
    MediaType{MediaKey::mute, 7},
    MediaType{MediaKey::playPause, 16},
    MediaType{MediaKey::nextTrack, 17},
    MediaType{MediaKey::previousTrack, 18},
};

} // namespace

std::uint64_t flagsWord(const ModifierKeys& modifiers)
{
    // Even with no modifier held, the word is nonCoalesced rather than zero.
    std::uint64_t flags = nonCoalesced;
    for (const ModifierBits& row : modifierBits)
        if (modifiers.contains(row.key)) flags |= row.bits;
    return flags;
}

int mediaKeyType(MediaKey key)
{
    for (const MediaType& row : mediaTypes)
        if (row.key == key) return row.type;
    // Returns -1 for a media key missing from the table.
    return -1;
}

std::optional<MediaKey> mediaKeyWithType(int type)
{
    for (const MediaType& row : mediaTypes)
        if (row.type == type) return row.key;
    return std::nullopt;
}

} // namespace tovaro::sim
