#pragma once

#include "macos/driver/PlatformAudio.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace tovaro::driver {

// What lookup knows about one property: its current value and how it may be read and written.
struct PropertyInfo {
    static constexpr UInt32 kCapacity = 224; // the largest value: four ranged stream descriptions

    alignas(8) unsigned char value[kCapacity] = {};
    UInt32 size = 0; // bytes of `value` in use
    UInt32 elementSize = 0; // for arrays, the unit a short buffer is cut to; 0 = one indivisible value
    bool settable = false;
    bool isCFType = false; // `value` holds a CFTypeRef that a reader receives retained

    template <class T> OSStatus set(const T& item, bool canSet = false)
    {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kCapacity);
        std::memcpy(value, &item, sizeof item);
        size = sizeof item;
        elementSize = 0;
        settable = canSet;
        isCFType = false;
        return kAudioHardwareNoError;
    }

    template <class T, size_t N> OSStatus setArray(const T (&items)[N])
    {
        static_assert(std::is_trivially_copyable_v<T> && sizeof items <= kCapacity);
        std::memcpy(value, items, sizeof items);
        size = sizeof items;
        elementSize = sizeof(T);
        settable = false;
        isCFType = false;
        return kAudioHardwareNoError;
    }

    template <class T> OSStatus setEmptyArray()
    {
        size = 0;
        elementSize = sizeof(T);
        settable = false;
        isCFType = false;
        return kAudioHardwareNoError;
    }

    OSStatus setString(CFStringRef string)
    {
        set(string);
        isCFType = true;
        return kAudioHardwareNoError;
    }
};

} // namespace tovaro::driver
