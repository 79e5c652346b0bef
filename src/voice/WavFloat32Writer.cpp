/*
 * Streams a float32 WAVE file through an atomic writer. create writes a header with zero counts,
 * append converts and appends each block while counting every sample offered, and finish
 * overwrites the header at offset 0 with the final counts and commits. The header's length does
 * not depend on the counts, so the patch covers the placeholder exactly.
 */
#include "voice/WavFloat32Writer.h"

#include "voice/WavFile.h"

#include <algorithm>

namespace tovaro {

namespace {

bool fail(std::string* error, const std::error_code& ec)
{
    if (error) *error = "cannot write the file (" + ec.message() + ")";
    return false;
}

} // namespace

WavFloat32Writer::WavFloat32Writer(files::AtomicWriter file, uint32_t sampleRate, uint16_t channels)
    : file_(std::move(file))
    , sampleRate_(sampleRate)
    , channels_(channels)
{
}

std::optional<WavFloat32Writer> WavFloat32Writer::create(
    const std::filesystem::path& path, uint32_t sampleRate, uint16_t channels, std::string* error)
{
    std::error_code ec;
    auto file = files::AtomicWriter::create(path, &ec);
    // The header has the same length whatever the sizes; they are patched in by finish().
    if (!file || !file->append(WavFile::float32Header(sampleRate, channels, 0), &ec)) {
        fail(error, ec);
        return std::nullopt;
    }
    return WavFloat32Writer(std::move(*file), sampleRate, channels);
}

bool WavFloat32Writer::append(std::span<const float> samples, std::string* error)
{
    // Samples beyond maxFloat32Samples are counted but not written; float32Header caps the count
    // again, so the header still matches the bytes present.
    const size_t room = WavFile::maxFloat32Samples - std::min(sampleCount_, WavFile::maxFloat32Samples);
    sampleCount_ += samples.size();
    if (room == 0 || samples.empty()) return true;
    buffer_.clear();
    WavFile::appendFloat32(buffer_, samples.first(std::min(samples.size(), room)));
    std::error_code ec;
    return file_.append(buffer_, &ec) || fail(error, ec);
}

bool WavFloat32Writer::finish(std::string* error)
{
    std::error_code ec;
    return (file_.overwrite(0, WavFile::float32Header(sampleRate_, channels_, sampleCount_), &ec) && file_.commit(&ec))
        || fail(error, ec);
}

} // namespace tovaro
