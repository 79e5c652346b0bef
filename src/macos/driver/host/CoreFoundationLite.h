#pragma once

// The small part of CoreFoundation that the plug-in and its host exchange: reference-counted
// strings and UUIDs with the platform's names. Built only where the platform's own framework is
// absent; on the platform, <CoreFoundation/CoreFoundation.h> provides the same names.
//
// Everything is inline so the plug-in and a host each carry their own copy of the functions and
// still share the objects: the layout is the contract, as it is for the real framework.
// Constant strings (CFSTR) and constant UUIDs are immortal: retain and release leave them alone,
// and making them allocates nothing.

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef float Float32;
typedef double Float64;
typedef SInt32 OSStatus;

typedef unsigned long CFTypeID;
typedef long CFIndex;
typedef UInt32 CFStringEncoding;
typedef const void* CFTypeRef;
typedef CFTypeRef CFPropertyListRef;

struct CFLiteAllocator;
struct CFLiteString;
struct CFLiteUUID;
struct CFLiteDictionary;
typedef const CFLiteAllocator* CFAllocatorRef;
typedef const CFLiteString* CFStringRef;
typedef const CFLiteUUID* CFUUIDRef;
typedef const CFLiteDictionary* CFDictionaryRef;

#define kCFAllocatorDefault (static_cast<CFAllocatorRef>(nullptr))
#define kCFAllocatorSystemDefault (static_cast<CFAllocatorRef>(nullptr))

enum : CFStringEncoding { kCFStringEncodingUTF8 = 0x08000100 };

struct CFUUIDBytes {
    UInt8 byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
    UInt8 byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};

namespace cflite {

enum : CFTypeID { kStringTypeID = 7, kUUIDTypeID = 29 };

// A negative count marks an immortal (constant) object.
inline constexpr long kImmortal = -1;

struct Header {
    CFTypeID typeID;
    mutable std::atomic<long> retainCount;
};

} // namespace cflite

struct CFLiteString {
    cflite::Header header;
    const char* bytes; // UTF-8, not terminated within length
    CFIndex length; // in bytes
};

struct CFLiteUUID {
    cflite::Header header;
    CFUUIDBytes bytes;
};

namespace cflite {

inline const Header* header(CFTypeRef object)
{
    return static_cast<const Header*>(object);
}

template <UInt8... B> CFUUIDRef constantUUID()
{
    static_assert(sizeof...(B) == 16);
    static constinit CFLiteUUID uuid{{kUUIDTypeID, kImmortal}, {B...}};
    return &uuid;
}

} // namespace cflite

// A constant string from a literal; the same object every time this expression runs.
#define CFSTR(cStr)                                                                                                    \
    ([]() -> CFStringRef {                                                                                             \
        static constinit CFLiteString constant{                                                                        \
            {cflite::kStringTypeID, cflite::kImmortal}, "" cStr, static_cast<CFIndex>(sizeof("" cStr) - 1)};           \
        return &constant;                                                                                              \
    }())

inline CFTypeID CFStringGetTypeID()
{
    return cflite::kStringTypeID;
}
inline CFTypeID CFUUIDGetTypeID()
{
    return cflite::kUUIDTypeID;
}
inline CFTypeID CFGetTypeID(CFTypeRef object)
{
    return cflite::header(object)->typeID;
}

inline CFTypeRef CFRetain(CFTypeRef object)
{
    const auto* h = cflite::header(object);
    if (h->retainCount.load(std::memory_order_relaxed) >= 0) h->retainCount.fetch_add(1, std::memory_order_relaxed);
    return object;
}

namespace cflite {
// Out of line so that no caller sees a constant object's address flow into delete.
[[gnu::noinline]] inline void destroy(CFTypeRef object)
{
    if (header(object)->typeID == kStringTypeID) {
        const auto* string = static_cast<const CFLiteString*>(object);
        delete[] string->bytes;
        delete string;
    } else if (header(object)->typeID == kUUIDTypeID) {
        delete static_cast<const CFLiteUUID*>(object);
    }
}
} // namespace cflite

inline void CFRelease(CFTypeRef object)
{
    const auto* h = cflite::header(object);
    if (h->retainCount.load(std::memory_order_relaxed) < 0) return;
    if (h->retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1) cflite::destroy(object);
}

inline CFIndex CFGetRetainCount(CFTypeRef object)
{
    long count = cflite::header(object)->retainCount.load(std::memory_order_relaxed);
    return count < 0 ? LONG_MAX : count;
}

inline Boolean CFEqual(CFTypeRef a, CFTypeRef b)
{
    if (a == b) return true;
    if (!a || !b || CFGetTypeID(a) != CFGetTypeID(b)) return false;
    if (CFGetTypeID(a) == cflite::kStringTypeID) {
        const auto* x = static_cast<const CFLiteString*>(a);
        const auto* y = static_cast<const CFLiteString*>(b);
        return x->length == y->length && std::memcmp(x->bytes, y->bytes, static_cast<size_t>(x->length)) == 0;
    }
    if (CFGetTypeID(a) == cflite::kUUIDTypeID) {
        const auto* x = static_cast<const CFLiteUUID*>(a);
        const auto* y = static_cast<const CFLiteUUID*>(b);
        return std::memcmp(&x->bytes, &y->bytes, sizeof(CFUUIDBytes)) == 0;
    }
    return false;
}

inline CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding)
{
    if (!cStr) return nullptr;
    size_t length = std::strlen(cStr);
    char* bytes = new char[length + 1];
    std::memcpy(bytes, cStr, length + 1);
    return new CFLiteString{{cflite::kStringTypeID, 1}, bytes, static_cast<CFIndex>(length)};
}

// Copies the text with a terminating zero; false when it does not fit.
inline Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding)
{
    if (!string || !buffer || bufferSize <= string->length) return false;
    std::memcpy(buffer, string->bytes, static_cast<size_t>(string->length));
    buffer[string->length] = '\0';
    return true;
}

inline CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes)
{
    return new CFLiteUUID{{cflite::kUUIDTypeID, 1}, bytes};
}

inline CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid)
{
    return uuid->bytes;
}
