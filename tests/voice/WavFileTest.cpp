/*
 * Tests WavFile's encoding and parsing against bytes assembled by hand. Small little-endian
 * helpers read header fields and build chunks. wave() wraps a format body and sample data in a
 * RIFF container, and fmtChunk() fills a plain format body. Round-trip tests encode and decode
 * with parse; the other tests feed parse crafted files and check the error text for each malformed
 * one.
 */
#include "voice/WavFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tovaro;

namespace {

// Reads four bytes at the offset as a little-endian value: the loop starts at the highest byte and
// shifts each lower one in.
uint32_t le32(const std::string& b, size_t at)
{
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(b[at + k]);
    return v;
}
// Keeps the low 16 bits of the four-byte little-endian read, which are the two bytes at the
// offset.
uint16_t le16(const std::string& b, size_t at)
{
    return static_cast<uint16_t>(le32(b + "\0\0", at) & 0xFFFF);
}

void put16(std::string& out, uint16_t v)
{
    out.append({char(v & 0xFF), char(v >> 8)});
}
void put32(std::string& out, uint32_t v)
{
    // Low half first, so the four bytes come out little-endian.
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

// A WAVE file with the given "fmt " body and data, and optional chunks in front of "fmt ".
std::string wave(const std::string& fmt, const std::string& data, const std::string& before = "")
{
    std::string body = "WAVE" + before + "fmt ";
    put32(body, static_cast<uint32_t>(fmt.size()));
    body += fmt;
    // RIFF chunks are word-aligned, so an odd-length body gets one zero pad byte that the size
    // field does not count.
    if (fmt.size() & 1) body.push_back(0);
    body += "data";
    put32(body, static_cast<uint32_t>(data.size()));
    body += data;
    std::string out = "RIFF";
    // The RIFF size covers everything after its own eight-byte header.
    put32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

std::string fmtChunk(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits)
{
    std::string f;
    put16(f, format);
    put16(f, channels);
    put32(f, rate);
    // Byte rate and block align follow from the other fields: 44100 Hz mono 24-bit gives 132300
    // and 3.
    put32(f, rate * channels * bits / 8);
    put16(f, static_cast<uint16_t>(channels * bits / 8));
    put16(f, bits);
    return f;
}

} // namespace

TEST(WavFile, Float32HasTheIeeeFloatFormatAndRoundTripsExactly)
{
    WavFile wav{16000, 1, {0.0f, 0.5f, -1.0f, 1.0f, 3.0e-5f, -0.25f}};
    const std::string bytes = wav.float32Bytes();
    ASSERT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le16(bytes, 20), 3); // IEEE float
    EXPECT_EQ(le16(bytes, 22), 1); // mono
    EXPECT_EQ(le32(bytes, 24), 16000); // rate
    EXPECT_EQ(le32(bytes, 28), 64000); // bytes per second
    EXPECT_EQ(le16(bytes, 34), 32); // bits
    EXPECT_NE(bytes.find("fact"), std::string::npos);
    // 58 header bytes precede the samples, which take four bytes each, so 6 samples give 82 bytes.
    EXPECT_EQ(bytes.size(), 58u + 4 * wav.samples.size());

    std::string error;
    auto back = WavFile::parse(bytes, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, wav);
}

TEST(WavFile, Pcm16RoundsAndClamps)
{
    WavFile wav{8000, 1, {0.0f, 1.0f, -1.0f, 2.0f, 0.5f}};
    auto back = WavFile::parse(wav.pcm16Bytes());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sampleRate, 8000u);
    ASSERT_EQ(back->samples.size(), 5u);
    // Writing scales by 32767 and reading divides by 32768, so full scale comes back just under
    // 1.0 and -1.0 maps to -32767.
    EXPECT_EQ(back->samples[1], 32767.0f / 32768.0f);
    EXPECT_EQ(back->samples[2], -32767.0f / 32768.0f);
    // 2.0 is clamped to full scale.
    EXPECT_EQ(back->samples[3], 32767.0f / 32768.0f);
    // 0.5 * 32767 = 16383.5 rounds up to 16384, which reads back as exactly 0.5.
    EXPECT_EQ(back->samples[4], 16384.0f / 32768.0f);
}

TEST(WavFile, WritesAndReadsFiles)
{
    test::TempDir dir;
    WavFile wav{16000, 2, {0.25f, -0.25f, 0.5f, -0.5f}};
    std::string error;
    ASSERT_TRUE(wav.writeFloat32(dir / "out.wav", &error)) << error;
    auto back = WavFile::read(dir / "out.wav", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, wav);
    // Four samples over two channels make two frames.
    EXPECT_EQ(back->frameCount(), 2u);
    EXPECT_FALSE(WavFile::read(dir / "missing.wav", &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    EXPECT_FALSE(wav.writeFloat32(dir / "no-such-folder" / "x.wav", &error));
}

TEST(WavFile, ReadsOtherPcmWidthsSkipsUnknownChunksAndToleratesAnUnsetDataSize)
{
    std::string data24{char(0x00), char(0x00), char(0x40), char(0x00), char(0x00), char(0xC0)};
    // LIST has the odd size 3, so its body is abc plus a pad byte, twelve bytes in all, which
    // parse must skip. The 24-bit signed samples 0x400000 and 0xC00000 are plus and minus half of
    // 2^23.
    auto wav = WavFile::parse(wave(fmtChunk(1, 1, 44100, 24), data24, std::string("LIST\3\0\0\0abc\0", 12)));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->sampleRate, 44100u);
    EXPECT_EQ(wav->samples, (std::vector<float>{0.5f, -0.5f}));

    // 8-bit PCM is unsigned around 0x80: 0xC0 gives 64/128 = 0.5 and 0x00 gives -1.
    auto eight = WavFile::parse(wave(fmtChunk(1, 1, 8000, 8), std::string{char(0x80), char(0xC0), char(0x00)}));
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->samples, (std::vector<float>{0.0f, 0.5f, -1.0f}));

    // A streaming writer's 0xFFFFFFFF data size: take the bytes that are there (whole frames).
    std::string streamed = wave(fmtChunk(1, 1, 8000, 16), std::string{0, 0x40, 0, char(0xC0), 7});
    // The data size field sits nine bytes from the end, before five data bytes. The last byte, 7,
    // is half a 16-bit frame and is dropped.
    streamed.replace(streamed.size() - 9, 4, std::string(4, char(0xFF)));
    auto tolerant = WavFile::parse(streamed);
    ASSERT_TRUE(tolerant);
    EXPECT_EQ(tolerant->samples, (std::vector<float>{0.5f, -0.5f}));
}

TEST(WavFile, ReadsTheExtensibleFormat)
{
    std::string fmt = fmtChunk(0xFFFE, 1, 16000, 32);
    // Extension: 22 more bytes, 32 valid bits, channel mask 4, then a 16-byte sub-format GUID.
    put16(fmt, 22);
    put16(fmt, 32);
    put32(fmt, 4);
    put16(fmt, 3); // sub-format: IEEE float
    fmt += std::string(14, '\x01');
    float value = 0.75f;
    std::string data(4, 0);
    std::memcpy(data.data(), &value, 4);
    auto wav = WavFile::parse(wave(fmt, data));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->samples, (std::vector<float>{0.75f}));
}

TEST(WavFile, RejectsWhatItCannotRead)
{
    // Each input pairs with a fragment its error must contain; the format body cut to 14 bytes
    // lacks the bits field.
    const std::pair<std::string, const char*> cases[] = {
        {"", "not a RIFF/WAVE file"},
        {"RIFF\0\0\0\0WAVX", "not a RIFF/WAVE file"},
        {wave(fmtChunk(0x11, 1, 16000, 4), "abcd"), "unsupported sample format"},
        {wave(fmtChunk(1, 1, 16000, 12), "abcd"), "unsupported sample format"},
        {wave(fmtChunk(1, 0, 16000, 16), "abcd"), "no channels"},
        {wave(fmtChunk(1, 1, 16000, 16).substr(0, 14), "abcd"), "format chunk too short"},
        {std::string("RIFF\4\0\0\0WAVEdata\0\0\0\0", 20), "data chunk before the format chunk"},
    };
    for (const auto& [bytes, reason] : cases) {
        std::string error;
        EXPECT_FALSE(WavFile::parse(bytes, &error));
        EXPECT_NE(error.find(reason), std::string::npos) << error << " / expected " << reason;
    }
    std::string truncated = wave(fmtChunk(1, 1, 16000, 16), "");
    // Cutting the last eight bytes removes the empty data chunk's header, leaving only the format
    // chunk.
    truncated.resize(truncated.size() - 8); // no data chunk at all
    std::string error;
    EXPECT_FALSE(WavFile::parse(truncated, &error));
    EXPECT_EQ(error, "no data chunk");
}
