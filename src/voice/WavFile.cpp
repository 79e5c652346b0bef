/*
 * Encodes and decodes RIFF/WAVE bytes with hand-written little-endian helpers, so the bytes are
 * the same on any host byte order. Writers get a header from header() and append sample bytes,
 * with counts capped so every size field fits in 32 bits. parse walks the chunks, bounding each
 * size by the bytes present, and converts every supported integer or float layout to float
 * samples. read and the write methods wrap parse and the serialisers with file I/O and error text.
 */
#include "voice/WavFile.h"

#include "core/Files.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace tovaro {

namespace {

constexpr uint16_t formatPCM = 1;
constexpr uint16_t formatFloat = 3;
// Marks the extensible layout, whose real format tag parse takes from the start of the sub-format
// field.
constexpr uint16_t formatExtensible = 0xFFFE;

void put16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

uint16_t get16(std::string_view b, size_t at)
{
    // Each byte is widened through uint8_t first, so a byte above 127 in a signed char cannot
    // sign-extend into the high bits.
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

uint32_t get32(std::string_view b, size_t at)
{
    return static_cast<uint32_t>(get16(b, at)) | static_cast<uint32_t>(get16(b, at + 2)) << 16;
}

// RIFF header, "fmt " chunk and an optional "fact" chunk; the caller appends the data chunk.
std::string header(
    uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes, uint32_t frames)
{
    const bool isFloat = format == formatFloat;
    // Formats other than PCM carry cbSize in "fmt " and a "fact" chunk with the frame count.
    const uint32_t fmtSize = isFloat ? 18 : 16;
    const uint32_t factSize = isFloat ? 12 : 0;
    std::string out;
    out.reserve(44 + 2 + factSize);
    out += "RIFF";
    // The RIFF size counts everything after its own field, including the pad byte that follows an
    // odd-sized data chunk.
    put32(out, 4 + (8 + fmtSize) + factSize + 8 + dataBytes + (dataBytes & 1));
    out += "WAVEfmt ";
    put32(out, fmtSize);
    put16(out, format);
    put16(out, channels);
    put32(out, rate);
    // Example: 2 channels of 32 bits give a block align of 8 bytes and, at 48000 Hz, a byte rate
    // of 384000.
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
    put32(out, rate * blockAlign);
    put16(out, blockAlign);
    put16(out, bits);
    if (isFloat) {
        put16(out, 0);
        out += "fact";
        put32(out, 4);
        put32(out, frames);
    }
    out += "data";
    put32(out, dataBytes);
    return out;
}

bool fail(std::string* error, const char* reason)
{
    if (error) *error = reason;
    return false;
}

} // namespace

std::string WavFile::float32Header(uint32_t sampleRate, uint16_t channels, size_t sampleCount)
{
    // Example: 48000 samples in 2 channels give 192000 data bytes and 24000 frames; zero channels
    // give zero frames instead of dividing by zero.
    const size_t dataBytes = std::min(sampleCount, maxFloat32Samples) * 4;
    return header(formatFloat, channels, sampleRate, 32, static_cast<uint32_t>(dataBytes),
        static_cast<uint32_t>(channels ? dataBytes / 4 / channels : 0));
}

void WavFile::appendFloat32(std::string& out, std::span<const float> samples)
{
    if (samples.empty()) return; // memcpy from an empty span's null pointer is undefined
    size_t at = out.size();
    out.resize(at + 4 * samples.size());
    // On a little-endian host the float bytes are already in file order and are copied in one go;
    // otherwise each sample's bits are written low byte first.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out.data() + at, samples.data(), 4 * samples.size());
        return;
    }
    for (float sample : samples) {
        uint32_t bits;
        std::memcpy(&bits, &sample, 4);
        for (int k = 0; k < 4; ++k) out[at++] = static_cast<char>((bits >> (8 * k)) & 0xFF);
    }
}

std::string WavFile::float32Bytes() const
{
    std::string out = float32Header(sampleRate, channels, samples.size());
    appendFloat32(out, std::span(samples).first(std::min(samples.size(), maxFloat32Samples)));
    return out;
}

std::string WavFile::pcm16Bytes() const
{
    // Two bytes per sample, capped at an even count no larger than maxDataBytes, so the loop
    // writes whole samples only.
    const size_t dataBytes = std::min(samples.size() * 2, maxDataBytes & ~size_t{1});
    std::string out = header(formatPCM, channels, sampleRate, 16, static_cast<uint32_t>(dataBytes), 0);
    out.reserve(out.size() + dataBytes);
    for (size_t i = 0; i < dataBytes / 2; ++i) {
        float s = samples[i];
        // NaN would pass through clamp unchanged, so it is set to silence first.
        if (!(s == s)) s = 0; // NaN
        // Scaled by 32767, so −1 gives −32767, 1 gives 32767, and 0.5 rounds half away from zero
        // to 16384.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return out;
}

std::optional<WavFile> WavFile::parse(std::string_view b, std::string* error)
{
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
        fail(error, "not a RIFF/WAVE file");
        return std::nullopt;
    }
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    std::optional<std::string_view> data;
    size_t at = 12;
    // Scanning stops at the first data chunk, so chunks after it are never read; a chunk header
    // cut short within its 8 bytes ends the loop.
    while (at + 8 <= b.size() && !data) {
        const std::string_view id = b.substr(at, 4);
        const size_t declared = get32(b, at + 4);
        const size_t body = at + 8;
        // Writers that stream often leave the size of the last chunk unset; take what is there.
        const size_t size = std::min(declared, b.size() - body);
        if (id == "fmt ") {
            if (size < 16) {
                fail(error, "format chunk too short");
                return std::nullopt;
            }
            format = get16(b, body);
            channels = get16(b, body + 2);
            rate = get32(b, body + 4);
            bits = get16(b, body + 14);
            if (format == formatExtensible) {
                if (size < 26) {
                    fail(error, "extensible format chunk too short");
                    return std::nullopt;
                }
                // A PCM or float sub-format then takes the same path as the plain tags.
                format = get16(b, body + 24); // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                fail(error, "data chunk before the format chunk");
                return std::nullopt;
            }
            data = b.substr(body, size);
        }
        // Bodies are padded to even length: a 3-byte chunk whose header starts at 12 moves the
        // cursor to 12 + 8 + 3 + 1 = 24.
        at = body + size + (size & 1);
    }
    if (!haveFormat || !data) {
        fail(error, haveFormat ? "no data chunk" : "no format chunk");
        return std::nullopt;
    }
    const bool pcm = format == formatPCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == formatFloat && (bits == 32 || bits == 64);
    if (!pcm && !flt) {
        fail(error, "unsupported sample format (PCM 8/16/24/32 or float 32/64 only)");
        return std::nullopt;
    }
    if (channels == 0 || rate == 0) {
        fail(error, "no channels or no sample rate");
        return std::nullopt;
    }

    WavFile wav;
    wav.sampleRate = rate;
    wav.channels = channels;
    const size_t width = bits / 8;
    const size_t frameBytes = width * channels;
    // Bytes of a partial frame are dropped: 1001 bytes of 16-bit stereo hold 250 frames, 500
    // samples.
    const size_t count = data->size() / frameBytes * channels; // whole frames only
    wav.samples.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t p = i * width;
        uint64_t raw = 0;
        for (size_t k = 0; k < width; ++k)
            raw |= static_cast<uint64_t>(static_cast<uint8_t>((*data)[p + k])) << (8 * k);
        float value;
        if (flt && bits == 32) {
            const auto u = static_cast<uint32_t>(raw);
            std::memcpy(&value, &u, 4);
        } else if (flt) {
            double d;
            std::memcpy(&d, &raw, 8);
            value = static_cast<float>(d);
        } else if (bits == 8) {
            // Byte 0 gives −1, 128 gives 0, 255 gives 127/128.
            value = (static_cast<int>(raw) - 128) / 128.0f; // 8-bit PCM is unsigned
        } else {
            // Sign-extend the little-endian integer of `bits` bits.
            const int64_t v = static_cast<int64_t>(raw << (64 - bits)) >> (64 - bits);
            // Example: 16-bit raw 0x8000 sign-extends to −32768 and divides by 32768 to −1; 24-bit
            // values divide by 8388608.
            value = static_cast<float>(static_cast<double>(v) / static_cast<double>(int64_t{1} << (bits - 1)));
        }
        wav.samples.push_back(value);
    }
    return wav;
}

std::optional<WavFile> WavFile::read(const std::filesystem::path& path, std::string* error)
{
    std::error_code ec;
    auto bytes = files::read(path, &ec);
    if (!bytes) {
        fail(error, "cannot read the file");
        if (error) *error += " (" + ec.message() + ")";
        return std::nullopt;
    }
    return parse(*bytes, error);
}

bool WavFile::writeFloat32(const std::filesystem::path& path, std::string* error) const
{
    std::error_code ec;
    if (files::writeAtomically(path, float32Bytes(), &ec)) return true;
    if (error) *error = "cannot write the file (" + ec.message() + ")";
    return false;
}

bool WavFile::writePCM16(const std::filesystem::path& path, std::string* error) const
{
    std::error_code ec;
    if (files::writeAtomically(path, pcm16Bytes(), &ec)) return true;
    if (error) *error = "cannot write the file (" + ec.message() + ")";
    return false;
}

} // namespace tovaro
