#pragma once

#include "core/Keys.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tovaro {

// How Tovaro's keys and media keys become keys of a Linux desktop: a Linux input event code (what
// a uinput device sends) and an X keysym (what the X11 poster looks up in the server's keyboard
// map). One table for every poster, so the two paths can never disagree on a key.
class LinuxKeyTable {
public:
    struct KeyRow {
        Key key = Key::a;
        // 0 for a key Linux keyboards do not have (fn): such a key is not posted.
        std::uint16_t evdevCode = 0;
        std::uint32_t keysym = 0;
    };
    struct MediaRow {
        MediaKey key = MediaKey::playPause;
        std::uint16_t evdevCode = 0;
        std::uint32_t keysym = 0;
    };
    // A key of the US layout that types a character, with or without Shift.
    struct TypedKey {
        std::uint16_t evdevCode = 0;
        bool shift = false;
        bool operator==(const TypedKey&) const = default;
    };

    // Every key, fn included (with no Linux key), in the order of the enumeration.
    static std::span<const KeyRow> keys();
    static std::span<const MediaRow> mediaKeys();

    static KeyRow key(Key key);
    static MediaRow mediaKey(MediaKey key);
    // The way back: the key with that input event code or keysym; nullopt for one no key has.
    static std::optional<Key> keyWithEvdevCode(std::uint16_t evdevCode);
    static std::optional<Key> keyWithKeysym(std::uint32_t keysym);
    // The key that types `c` on the US layout (the layout a uinput device is read with when nothing
    // else is known); nullopt for a character that layout cannot type.
    static std::optional<TypedKey> usLayoutKey(char32_t c);
};

} // namespace tovaro
