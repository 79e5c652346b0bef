// Compares the project's IMA ADPCM with SoX, an independent decoder. Skipped when sox is not
// installed (scripts/setup.sh installs it).

#include "atvv/IMAADPCMEncoder.h"
#include "atvv/IMAADPCMTables.h"
#include "voice/ATVVADPCMDecoder.h"

#include "core/ChildProcess.h"
#include "core/Files.h"
#include "support/SpeechFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

using namespace tovaro;
using Bytes = std::vector<uint8_t>;

namespace {

std::optional<std::string> findSox()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / "sox";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return std::nullopt;
}

// Runs sox with the arguments and returns the 16-bit little-endian samples it wrote to `out`.
std::vector<int16_t> runSox(
    const std::string& sox, const std::vector<std::string>& arguments, const std::filesystem::path& out)
{
    auto child = ChildProcess::spawn(sox, arguments, {});
    if (!child) return {};
    auto exit = child->wait();
    if (!exit.exited || exit.status != 0) return {};
    auto bytes = files::read(out);
    if (!bytes) return {};
    std::vector<int16_t> samples(bytes->size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(
            static_cast<uint8_t>((*bytes)[2 * i]) | static_cast<uint8_t>((*bytes)[2 * i + 1]) << 8);
    }
    return samples;
}

std::vector<int16_t> decodeWithProject(const Bytes& stream, bool highNibbleFirst)
{
    ATVVADPCMDecoder decoder;
    decoder.highNibbleFirst = highNibbleFirst;
    std::vector<int16_t> out;
    for (float s : decoder.decode(stream, ATVVVersion::v10, 0, 1.0f).samples) {
        out.push_back(static_cast<int16_t>(std::lround(s * 32768.0f)));
    }
    return out;
}

void put16(std::string& out, uint16_t v)
{
    out.append({char(v & 0xFF), char(v >> 8)});
}
void put32(std::string& out, uint32_t v)
{
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

class SoxComparison : public ::testing::Test {
protected:
    void SetUp() override
    {
        sox_ = findSox();
        if (!sox_) GTEST_SKIP() << "sox is not installed";
        pcm_ = test::speech16k();
    }

    std::optional<std::string> sox_;
    std::vector<int16_t> pcm_;
    test::TempDir dir_;
};

} // namespace

// SoX's "ima" type is headerless IMA ADPCM, high nibble first, starting from (0, 0). It builds
// the difference as (2·magnitude + 1)·step / 8 in one rounding, where the IMA reference adds
// shifted steps, so the two differ by a few units per sample and drift slowly apart; the step
// index path (the nibbles) is the same. The decodings must nevertheless be the same signal.
TEST_F(SoxComparison, HeaderlessImaStreamDecodesToTheSameSignal)
{
    IMAADPCMEncoder encoder(true);
    const Bytes stream = encoder.encode(pcm_);
    const auto in = dir_ / "speech.ima";
    const auto out = dir_ / "sox.raw";
    ASSERT_TRUE(files::writeAtomically(in, std::string(stream.begin(), stream.end())));
    auto sox = runSox(*sox_,
        {"-t", "ima", "-r", "16000", "-c", "1", in.string(), "-t", "raw", "-e", "signed-integer", "-b", "16", "-L",
            out.string()},
        out);
    auto ours = decodeWithProject(stream, true);
    ASSERT_EQ(sox.size(), ours.size());

    size_t equal = 0;
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        equal += sox[i] == ours[i];
        worst = std::max(worst, std::abs(sox[i] - ours[i]));
    }
    const double agreement = test::snrDecibels(ours, sox);
    std::cout << "[ sox -t ima ] samples " << ours.size() << ", identical " << equal << ", max |diff| " << worst
              << ", ours vs sox " << agreement << " dB, sox vs original " << test::snrDecibels(pcm_, sox)
              << " dB, ours vs original " << test::snrDecibels(pcm_, ours) << " dB\n";
    EXPECT_GT(agreement, 30.0);
    EXPECT_GT(test::snrDecibels(pcm_, sox), 15.0);

    // Decoding the same nibbles with SoX's one-rounding difference reproduces SoX exactly, so the
    // nibble order, the step index path and the clamping are the same; only the rounding differs.
    std::vector<int16_t> oneRounding;
    int predictor = 0, index = 0;
    for (uint8_t byte : stream) {
        for (unsigned code : {unsigned(byte >> 4), unsigned(byte & 15)}) {
            const int step = ima::stepTable[index];
            int diff = ((2 * int(code & 7) + 1) * step) >> 3;
            predictor = std::clamp(predictor + ((code & 8) ? -diff : diff), -32768, 32767);
            index = std::clamp(index + ima::indexTable[code & 7], 0, ima::maxStepIndex);
            oneRounding.push_back(static_cast<int16_t>(predictor));
        }
    }
    EXPECT_EQ(oneRounding, sox);

    // With the nibbles swapped the same stream is noise to SoX: its order is high nibble first.
    IMAADPCMEncoder lowFirst(false);
    const Bytes swapped = lowFirst.encode(pcm_);
    ASSERT_TRUE(files::writeAtomically(in, std::string(swapped.begin(), swapped.end())));
    auto soxSwapped = runSox(*sox_,
        {"-t", "ima", "-r", "16000", "-c", "1", in.string(), "-t", "raw", "-e", "signed-integer", "-b", "16", "-L",
            out.string()},
        out);
    EXPECT_LT(test::snrDecibels(pcm_, soxSwapped), 3.0);
}

// IMA ADPCM in a WAV file (format 0x11, as written by many recorders): blocks of a 4-byte header
// (predictor, step index) and data, low nibble first. SoX decodes these with the reference
// arithmetic, so it must agree with the project's decoder sample for sample.
TEST_F(SoxComparison, ImaAdpcmWavDecodesSampleForSample)
{
    constexpr size_t blockAlign = 256;
    constexpr size_t samplesPerBlock = (blockAlign - 4) * 2 + 1; // 505
    const size_t blocks = pcm_.size() / samplesPerBlock;
    ASSERT_GT(blocks, 10u);

    IMAADPCMEncoder encoder(false);
    std::string data;
    std::vector<int16_t> ours;
    ATVVADPCMDecoder decoder;
    decoder.highNibbleFirst = false;
    for (size_t b = 0; b < blocks; ++b) {
        std::span<const int16_t> block(pcm_.data() + b * samplesPerBlock, samplesPerBlock);
        encoder.reset(block[0], static_cast<uint8_t>(encoder.stepIndex()));
        const uint8_t index = static_cast<uint8_t>(encoder.stepIndex());
        Bytes body = encoder.encode(block.subspan(1));
        put16(data, static_cast<uint16_t>(block[0]));
        data.push_back(static_cast<char>(index));
        data.push_back(0);
        data.append(body.begin(), body.end());

        ours.push_back(block[0]);
        decoder.reset(block[0], index);
        for (float s : decoder.decode(body, ATVVVersion::v10, 0, 1.0f).samples) {
            ours.push_back(static_cast<int16_t>(std::lround(s * 32768.0f)));
        }
    }

    std::string wav = "RIFF";
    put32(wav, static_cast<uint32_t>(4 + 28 + 12 + 8 + data.size()));
    wav += "WAVEfmt ";
    put32(wav, 20);
    put16(wav, 0x11); // IMA ADPCM
    put16(wav, 1);
    put32(wav, 16000);
    put32(wav, 16000 * blockAlign / samplesPerBlock);
    put16(wav, blockAlign);
    put16(wav, 4);
    put16(wav, 2);
    put16(wav, samplesPerBlock);
    wav += "fact";
    put32(wav, 4);
    put32(wav, static_cast<uint32_t>(blocks * samplesPerBlock));
    wav += "data";
    put32(wav, static_cast<uint32_t>(data.size()));
    wav += data;

    const auto in = dir_ / "speech-ima.wav";
    const auto out = dir_ / "sox.raw";
    ASSERT_TRUE(files::writeAtomically(in, wav));
    auto sox = runSox(*sox_, {in.string(), "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", out.string()}, out);
    ASSERT_EQ(sox.size(), ours.size());
    size_t equal = 0;
    for (size_t i = 0; i < ours.size(); ++i) equal += sox[i] == ours[i];
    std::cout << "[ sox IMA WAV ] samples " << ours.size() << ", identical " << equal << "\n";
    EXPECT_EQ(sox, ours);
}
