#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tovaro {

// How the keys the model speaks of (macOS virtual key codes, which name key positions, and the
// auxiliary-control key types of media keys) become keys of a Linux desktop: a Linux input event
// code (what a uinput device sends) and an X keysym (what the X11 poster looks up in the server's
// keyboard map). One table for every poster, so the two paths can never disagree on a key.
class LinuxKeyTable {
public:
    struct Key {
        std::uint16_t macKeyCode = 0;
        // 0 for a key Linux keyboards do not have (fn): such a key is not posted.
        std::uint16_t evdevCode = 0;
        std::uint32_t keysym = 0;
    };
    struct MediaKey {
        int nxKeyType = 0;
        std::uint16_t evdevCode = 0;
        std::uint32_t keysym = 0;
    };
    // A key of the US layout that types a character, with or without Shift.
    struct TypedKey {
        std::uint16_t evdevCode = 0;
        bool shift = false;
        bool operator==(const TypedKey&) const = default;
    };

    // Every known key code, fn included (with no Linux key).
    static std::span<const Key> keys();
    static std::span<const MediaKey> mediaKeys();

    // The row of a virtual key code; nullopt for a code the table does not know.
    static std::optional<Key> key(std::uint16_t macKeyCode);
    static std::optional<MediaKey> mediaKey(int nxKeyType);
    // The key that types `c` on the US layout (the layout a uinput device is read with when nothing
    // else is known); nullopt for a character that layout cannot type.
    static std::optional<TypedKey> usLayoutKey(char32_t c);
};

} // namespace tovaro
