#include "platform/sim/PostedEventNumbers.h"

#include <array>

namespace tovaro::sim {

namespace {

// Set in every flags word.
constexpr std::uint64_t flagsBase = 0x100;

constexpr std::uint64_t shift = 0x20000;
constexpr std::uint64_t control = 0x40000;
constexpr std::uint64_t alternate = 0x80000;
constexpr std::uint64_t command = 0x100000;
constexpr std::uint64_t function = 0x800000;

struct ModifierBits {
    Key key;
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
    ModifierBits{Key::fn, function},
};

struct MediaType {
    MediaKey key;
    int type;
};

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
    std::uint64_t flags = flagsBase;
    for (const ModifierBits& row : modifierBits)
        if (modifiers.contains(row.key)) flags |= row.bits;
    return flags;
}

int mediaKeyType(MediaKey key)
{
    for (const MediaType& row : mediaTypes)
        if (row.key == key) return row.type;
    return -1;
}

std::optional<MediaKey> mediaKeyWithType(int type)
{
    for (const MediaType& row : mediaTypes)
        if (row.type == type) return row.key;
    return std::nullopt;
}

} // namespace tovaro::sim
