#include "app/cli/CliRunner.h"
#include "app/cli/Command.h"

#include "atvv/IMAADPCMEncoder.h"
#include "core/Files.h"
#include "core/Hex.h"
#include "voice/ATVVADPCMDecoder.h"
#include "voice/WavFile.h"

#include "support/SpeechFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using namespace tovaro;
using test::runTovaro;
using tovaro::cli::Arguments;

namespace {

class ADPCMCommand : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& text) const
    {
        ASSERT_TRUE(files::writeAtomically(dir / name, text));
    }
    WavFile readWav(const std::string& name) const
    {
        std::string error;
        auto wav = WavFile::read(dir / name, &error);
        EXPECT_TRUE(wav) << error;
        return wav.value_or(WavFile{});
    }

    test::TempDir dir;
};

} // namespace

TEST_F(ADPCMCommand, DecodesHexNotificationLinesAsOneContinuousV10Stream)
{
    const std::vector<int16_t> pcm = test::speech16k();
    IMAADPCMEncoder encoder;
    const auto stream = encoder.encode(std::span(pcm).first(8000));
    std::string lines = "# recorded notifications\n\n";
    for (size_t at = 0; at < stream.size(); at += 20) {
        lines += hex::format(std::span(stream).subspan(at, std::min<size_t>(20, stream.size() - at))) + "\r\n";
    }
    write("audio.txt", lines);

    test::CliResult r = runTovaro({"adpcm", path("audio.txt"), path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    auto summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["notifications"], 200);
    EXPECT_EQ(summary["samples"], 8000);
    EXPECT_EQ(summary["sampleRate"], 16000);
    EXPECT_EQ(summary["headerFrames"], 0);
    EXPECT_DOUBLE_EQ(summary["seconds"].get<double>(), 0.5);

    const std::string bytes = *files::read(dir / "out.wav");
    EXPECT_EQ(static_cast<uint8_t>(bytes[20]), 3); // IEEE float format tag
    WavFile wav = readWav("out.wav");
    EXPECT_EQ(wav.sampleRate, 16000u);
    ATVVADPCMDecoder decoder;
    EXPECT_EQ(wav.samples, decoder.decode(stream, ATVVVersion::v10, 0, 1.0f).samples);
}

TEST_F(ADPCMCommand, V04FramesUseTheirHeadersAtTheFrameSize)
{
    const std::vector<int16_t> pcm = test::speech16k();
    IMAADPCMEncoder encoder;
    std::string lines;
    for (uint16_t i = 0; i < 4; ++i)
        lines += hex::format(encoder.encodeFrame(std::span(pcm).subspan(i * 257, 257), i, 1)) + "\n";
    lines += "01 02 03\n"; // a stray short notification: decoded as data
    write("frames.txt", lines);

    test::CliResult r
        = runTovaro({"adpcm", path("frames.txt"), path("out.wav"), "--version", "v0.4", "--rate", "8000"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["headerFrames"], 4);
    EXPECT_EQ(summary["samples"], 4 * 257 + 6);
    WavFile wav = readWav("out.wav");
    EXPECT_EQ(wav.sampleRate, 8000u);
    EXPECT_EQ(wav.samples[257], pcm[257] / 32768.0f); // each header's predictor is a sample

    // With another frame size the headers are decoded as data.
    r = runTovaro({"adpcm", path("frames.txt"), path("other.wav"), "--version", "v0.4", "--frame-size", "120"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["samples"], 4 * 268 + 6);
}

TEST_F(ADPCMCommand, RawStreamGainAndNibbleOrder)
{
    std::string raw(100, '\x70');
    write("stream.bin", raw);
    test::CliResult r
        = runTovaro({"adpcm", path("stream.bin"), path("out.wav"), "--raw", "--low-nibble-first", "--gain", "2.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    WavFile wav = readWav("out.wav");
    ATVVADPCMDecoder decoder;
    decoder.highNibbleFirst = false;
    std::vector<uint8_t> bytes(raw.begin(), raw.end());
    EXPECT_EQ(wav.samples, decoder.decode(bytes, ATVVVersion::v10, 0, 2.5f).samples);
    EXPECT_EQ(wav.samples.size(), 200u);
}

TEST_F(ADPCMCommand, EmptyInputWritesAnEmptyWav)
{
    write("empty.txt", "\n# nothing\n");
    test::CliResult r = runTovaro({"adpcm", path("empty.txt"), path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readWav("out.wav").samples.size(), 0u);
}

TEST_F(ADPCMCommand, BadInputExitsWithStatus2AndAMessage)
{
    write("good.txt", "70 70\n");
    write("bad.txt", "70 70\n7G\n");
    const std::pair<Arguments, std::string> cases[] = {
        {{"adpcm"}, "needs an input file"},
        {{"adpcm", path("good.txt")}, "needs an input file"},
        {{"adpcm", path("missing.txt"), path("out.wav")}, "cannot read"},
        {{"adpcm", path("bad.txt"), path("out.wav")}, "line 2: not hexadecimal"},
        {{"adpcm", path("good.txt"), path("out.wav"), "--version", "v3"}, "unknown version"},
        {{"adpcm", path("good.txt"), path("out.wav"), "--frame-size", "-1"}, "must not be negative"},
        {{"adpcm", path("good.txt"), path("out.wav"), "--frame-size", "12x"}, "not a number"},
        {{"adpcm", path("good.txt"), path("out.wav"), "--gain", "inf"}, "finite"},
        {{"adpcm", path("good.txt"), path("out.wav"), "--gain"}, "needs a value"},
        {{"adpcm", path("good.txt"), path("out.wav"), "--rate", "44100"}, "8000 or 16000"},
        {{"adpcm", path("good.txt"), path("out.wav"), "--raw", "--version", "v0.4"}, "--raw"},
        {{"adpcm", path("good.txt"), path("out.wav"), "--wat"}, "unknown option"},
        {{"adpcm", path("good.txt"), path("no-folder/out.wav")}, "cannot write"},
    };
    for (const auto& [arguments, message] : cases) {
        test::CliResult r = runTovaro(arguments);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
}
