/*
 * Turns a signal channel into its display text or its case name, and builds log rows whose id is a
 * random UUID string made at construction. The constructor moves its string arguments in and asks
 * makeId for the id. Two rows with identical fields therefore still differ in id, and compare
 * unequal under the defaulted equality.
 */
#include "ui/SignalLogEntry.h"

#include <cstdint>
#include <random>

namespace tovaro {

std::string_view rawValue(SignalChannel channel)
{
    switch (channel) {
    case SignalChannel::iohid:
        return "IOHID";
    case SignalChannel::btleLog:
        return "BTLEServer";
    case SignalChannel::atvv:
        return "ATVV";
    case SignalChannel::system:
        return "System";
    }
    // Only an out-of-range channel value reaches this line; it reads as the system channel.
    return "System";
}

std::string_view caseName(SignalChannel channel)
{
    switch (channel) {
    case SignalChannel::iohid:
        return "iohid";
    case SignalChannel::btleLog:
        return "btleLog";
    case SignalChannel::atvv:
        return "atvv";
    case SignalChannel::system:
        return "system";
    }
    return "system";
}

SignalLogEntry::SignalLogEntry(WallTime timestamp, SignalChannel channel, std::string code, std::string rawHex,
    std::string event, std::string actionSummary, bool isWarning)
    : id(makeId())
    , timestamp(timestamp)
    , channel(channel)
    , code(std::move(code))
    , rawHex(std::move(rawHex))
    , event(std::move(event))
    , actionSummary(std::move(actionSummary))
    , isWarning(isWarning)
{
}

// Draws 16 bytes from two 64-bit engine outputs and forces the version and variant bits. It then
// prints the bytes as hex with a dash before bytes 4, 6, 8 and 10: 32 digits plus 4 dashes make 36
// characters.
std::string SignalLogEntry::makeId()
{
    // One engine per thread, seeded from the system's entropy: rows may be made on any thread.
    thread_local std::mt19937_64 engine = [] {
        std::random_device device;
        // Eight draws from random_device feed seed_seq, so the large engine state is seeded from
        // more than a single 32-bit word.
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        std::uint64_t word = engine();
        // Each word is written low byte first; e.g. word 0x0123456789ABCDEF gives bytes[i] = 0xEF,
        // bytes[i+1] = 0xCD, up to bytes[i+7] = 0x01.
        for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    // Keeps the low four bits and sets the high nibble to 4, so the 13th hex digit is always '4'.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    // The top two bits become 10, so the 17th hex digit is one of 8, 9, A or B.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace tovaro
