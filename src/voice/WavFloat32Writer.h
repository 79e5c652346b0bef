#pragma once

#include "core/Files.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace tovaro {

// Writes a 32-bit float WAV file block by block, so that memory stays flat however long the
// audio is; the header's sizes are filled in by finish(). The bytes are those of
// WavFile::float32Bytes for the same samples. Like WavFile::writeFloat32 the file appears only
// when finished (a reader sees the old or the new file); an unfinished writer leaves nothing.
class WavFloat32Writer {
public:
    // Errors are short English reasons, as WavFile's.
    static std::optional<WavFloat32Writer> create(
        const std::filesystem::path& path, uint32_t sampleRate, uint16_t channels, std::string* error = nullptr);

    // Samples beyond WavFile::maxFloat32Samples are counted but not written, as WavFile drops them.
    bool append(std::span<const float> samples, std::string* error = nullptr);
    bool finish(std::string* error = nullptr);

    size_t sampleCount() const { return sampleCount_; }

private:
    WavFloat32Writer(files::AtomicWriter file, uint32_t sampleRate, uint16_t channels);

    files::AtomicWriter file_;
    uint32_t sampleRate_;
    uint16_t channels_;
    size_t sampleCount_ = 0;
    std::string buffer_; // reused between blocks
};

} // namespace tovaro
