#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

// Audio in a RIFF/WAVE file: samples in −1…1, interleaved when there is more than one channel.
// Writes 32-bit IEEE float (format tag 3) or 16-bit PCM; reads PCM of 8, 16, 24 and 32 bits and
// float of 32 and 64 bits, also in the extensible format. Files come from outside, so reading
// checks every size against the bytes present.
struct WavFile {
    uint32_t sampleRate = 16000;
    uint16_t channels = 1;
    std::vector<float> samples;

    // The complete file contents.
    std::string float32Bytes() const;
    // The same in two parts, for writers that stream the samples: the header of a float file
    // holding `sampleCount` samples, and samples as 32-bit little-endian IEEE floats appended to
    // `out`. A file holds at most maxFloat32Samples; float32Bytes drops any beyond.
    static std::string float32Header(uint32_t sampleRate, uint16_t channels, size_t sampleCount);
    static void appendFloat32(std::string& out, std::span<const float> samples);
    // The RIFF size field must stay within 32 bits.
    static constexpr size_t maxDataBytes = std::numeric_limits<uint32_t>::max() - 64;
    static constexpr size_t maxFloat32Samples = maxDataBytes / 4;
    // Samples are clamped to −1…1 and rounded to the nearest 16-bit value.
    std::string pcm16Bytes() const;

    // nullopt with a short English reason in `error` when the bytes are not a WAVE file this
    // reader understands.
    static std::optional<WavFile> parse(std::string_view bytes, std::string* error = nullptr);
    static std::optional<WavFile> read(const std::filesystem::path& path, std::string* error = nullptr);
    // Written atomically (a reader sees the old or the new file).
    bool writeFloat32(const std::filesystem::path& path, std::string* error = nullptr) const;
    bool writePCM16(const std::filesystem::path& path, std::string* error = nullptr) const;

    size_t frameCount() const { return channels ? samples.size() / channels : 0; }
    double duration() const { return sampleRate ? static_cast<double>(frameCount()) / sampleRate : 0; }

    bool operator==(const WavFile&) const = default;
};

} // namespace tovaro
