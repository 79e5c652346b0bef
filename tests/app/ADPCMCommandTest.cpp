/*
 * End-to-end tests of the `adpcm` command, run through runTovaro. The input is either text with
 * one hex notification per line, where lines starting with # and blank lines are skipped, or with
 * --raw a binary file taken as one notification. The command writes a float WAV and prints a JSON
 * summary. Results are compared with ATVVADPCMDecoder run directly and with decodeInMemory, a
 * reference that decodes everything at once. The streamed output must match that reference byte
 * for byte. Bad input must exit with status 2 and an empty stdout, leaving any earlier output file
 * untouched.
 */
#include "app/cli/CliRunner.h"
#include "app/cli/Command.h"

#include "atvv/IMAADPCMEncoder.h"
#include "core/Files.h"
#include "core/Hex.h"
#include "voice/ATVVADPCMDecoder.h"
#include "voice/WavFile.h"

#include "support/HexLinesReference.h"
#include "support/SpeechFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <sstream>

using namespace tovaro;
using test::runTovaro;
using tovaro::cli::Arguments;

namespace {

// Each test gets its own TempDir; the helpers resolve file names inside it.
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
        // On failure this records a non-fatal error and returns an empty WavFile, so the test
        // continues and fails on its own checks.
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
    // 8000 four-bit samples fill 4000 bytes. Split 20 to a line, that gives the 200 notifications
    // the summary must report.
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
    // Decoding every line must equal decoding the whole stream in one call, so decoder state
    // carries from one notification to the next.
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
    // The frames give 4 × 257 samples. The 3-byte stray is decoded as data at two samples per
    // byte, adding 6.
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
    // 100 bytes of 0x70 make one raw notification, so 200 samples. They are decoded low nibble
    // first and scaled by 2.5, the same as the direct decoder with highNibbleFirst turned off.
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
    // Only a blank line and a comment: no notifications. The command still succeeds and writes a
    // WAV with no samples.
    write("empty.txt", "\n# nothing\n");
    test::CliResult r = runTovaro({"adpcm", path("empty.txt"), path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readWav("out.wav").samples.size(), 0u);
}

TEST_F(ADPCMCommand, BadInputExitsWithStatus2AndAMessage)
{
    write("good.txt", "70 70\n");
    write("bad.txt", "70 70\n7G\n");
    // Each pair is a set of arguments and a piece of the error text expected on stderr. With only
    // an input path, the missing output still reports "needs an input file".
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

namespace {

// What the command wrote before it streamed: the whole input read and decoded in memory, then
// written with WavFile in one piece. The streaming command must write exactly these bytes and
// print exactly this summary.
struct InMemoryDecode {
    std::string wav;
    std::string summary;
};

// Reference decode. The raw input becomes one notification; otherwise readHexLinesWhole splits the
// text into lines. One decoder runs over all notifications so its state carries across them. The
// RMS is summed in double, and ordered_json keeps the key order, so dump() must equal the
// command's stdout exactly.
InMemoryDecode decodeInMemory(const std::string& input, const std::string& output, ATVVVersion version, int frameSize,
    float gain, bool lowNibbleFirst, uint32_t rate, bool raw)
{
    std::vector<std::vector<uint8_t>> notifications;
    if (raw) {
        notifications.emplace_back(input.begin(), input.end());
    } else {
        notifications = test::readHexLinesWhole(input).lines;
    }
    ATVVADPCMDecoder decoder;
    decoder.highNibbleFirst = !lowNibbleFirst;
    WavFile wav{rate, 1, {}};
    size_t headerFrames = 0;
    for (const auto& bytes : notifications) {
        // Counts the notifications that usesHeader accepts as frames with a header at this size
        // and version.
        headerFrames += ATVVADPCMDecoder::usesHeader(bytes.size(), version, frameSize);
        auto result = decoder.decode(bytes, version, frameSize, gain);
        wav.samples.insert(wav.samples.end(), result.samples.begin(), result.samples.end());
    }
    double squares = 0;
    for (float s : wav.samples) squares += double(s) * s;
    nlohmann::ordered_json summary{
        {"output", output},
        {"notifications", notifications.size()},
        {"headerFrames", headerFrames},
        {"samples", wav.samples.size()},
        {"sampleRate", rate},
        {"seconds", wav.duration()},
        {"rms", wav.samples.empty() ? 0.0 : std::sqrt(squares / double(wav.samples.size()))},
    };
    return {wav.float32Bytes(), summary.dump() + "\n"};
}

// Formats the stream perLine bytes to a line; the last line takes whatever bytes remain. `end`
// lets a case use CR LF.
std::string hexLines(std::span<const uint8_t> stream, size_t perLine, const std::string& end = "\n")
{
    std::string lines;
    for (size_t at = 0; at < stream.size(); at += perLine)
        lines += hex::format(stream.subspan(at, std::min(perLine, stream.size() - at))) + end;
    return lines;
}

} // namespace

// Inputs larger than the blocks the command reads and writes in, notifications longer than a
// block, odd sizes everywhere: the file and the summary are those of decoding it all at once.
TEST_F(ADPCMCommand, StreamedOutputIsByteForByteThatOfDecodingEverythingInMemory)
{
    const std::vector<int16_t> pcm = test::speech16k();
    IMAADPCMEncoder encoder;
    const std::vector<uint8_t> stream = encoder.encode(pcm); // about 22 000 bytes
    std::vector<uint8_t> long_;
    // Nine copies of the stream, so lines and raw inputs can run well past the command's block
    // size.
    for (int i = 0; i < 9; ++i) long_.insert(long_.end(), stream.begin(), stream.end()); // about 200 000 bytes

    std::string v04;
    encoder.reset();
    // encoder.reset() starts the frames from fresh encoder state. A 3-byte stray follows frames 0,
    // 7, …, 56.
    for (uint16_t i = 0; i < 60; ++i) {
        v04 += hex::format(encoder.encodeFrame(std::span(pcm).subspan(i * 257u, 257), i, 1)) + "\n";
        if (i % 7 == 0) v04 += "01 02 03\n"; // a stray short notification
    }
    v04 += hex::format(long_) + "\n"; // one notification far longer than a frame or a block
    v04 += hex::format(std::span(long_).first(134)); // a last frame without '\n'

    // Three lines of 100000, 100001 and 99999 bytes sit on and around the frame size of 100000,
    // which is longer than a block.
    const std::string frameSizedLines = hexLines(std::span(long_).first(100000), 100000)
        + hexLines(std::span(long_).first(100001), 100001) + hexLines(std::span(long_).first(99999), 99999);

    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> options;
        ATVVVersion version = ATVVVersion::v10;
        int frameSize = 0;
        float gain = 1;
        bool lowNibbleFirst = false;
        uint32_t rate = 16000;
        bool raw = false;
    };
    // Going by the case names, a block is 65536 bytes; the raw cases of 65535 and 65537 bytes sit
    // just inside and just past one block.
    const Case cases[] = {
        {"v1.0 lines of 20 bytes, CR LF, comments", "# recorded\n\n" + hexLines(long_, 20, "\r\n") + "\n#end\n  \n",
            {}},
        {"v1.0 lines of odd sizes", hexLines(long_, 7) + hexLines(stream, 13) + "AB", {}},
        {"v1.0 one line longer than a block", hex::format(long_, ""), {}},
        {"v0.4 frames, strays and a long line", v04, {"--version", "v0.4", "--rate", "8000", "--gain", "3"},
            ATVVVersion::v04, 134, 3.0f, false, 8000},
        {"v0.4 frames longer than a block", frameSizedLines, {"--version", "v0.4", "--frame-size", "100000"},
            ATVVVersion::v04, 100000},
        {"low nibble first", hexLines(long_, 33), {"--low-nibble-first", "--gain", "0.5"}, ATVVVersion::v10, 0, 0.5f,
            true},
        {"raw, empty", "", {"--raw"}, ATVVVersion::v10, 0, 1, false, 16000, true},
        {"raw, one byte", "\x7F", {"--raw"}, ATVVVersion::v10, 0, 1, false, 16000, true},
        {"raw, a block less one", std::string(long_.begin(), long_.begin() + 65535), {"--raw"}, ATVVVersion::v10, 0, 1,
            false, 16000, true},
        {"raw, a block and one", std::string(long_.begin(), long_.begin() + 65537), {"--raw", "--rate", "8000"},
            ATVVVersion::v10, 0, 1, false, 8000, true},
        {"raw, odd size", std::string(long_.begin(), long_.begin() + 199999), {"--raw", "--low-nibble-first"},
            ATVVVersion::v10, 0, 1, true, 16000, true},
    };
    // Every case overwrites the same out.wav. The expected summary is built with that same path,
    // because the output path is part of the printed JSON.
    for (const Case& c : cases) {
        write("in", c.input);
        Arguments arguments{"adpcm", path("in"), path("out.wav")};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        test::CliResult r = runTovaro(arguments);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        const InMemoryDecode expected
            = decodeInMemory(c.input, path("out.wav"), c.version, c.frameSize, c.gain, c.lowNibbleFirst, c.rate, c.raw);
        EXPECT_EQ(r.out, expected.summary) << c.name;
        const std::string written = files::read(dir / "out.wav").value_or("");
        // Compares sizes first so a mismatch reports two numbers rather than the whole file.
        EXPECT_EQ(written.size(), expected.wav.size()) << c.name;
        EXPECT_TRUE(written == expected.wav) << c.name;
    }
}

TEST_F(ADPCMCommand, AFailedDecodeLeavesThePreviousOutputAndNoTemporaryFile)
{
    // The malformed line comes after more than a block of output has been written.
    std::string input;
    for (int i = 0; i < 5000; ++i) input += "77 70 0A CB B9 9D EC B8 65 20\n";
    input += "7G\n";
    write("bad.txt", input);
    write("out.wav", "previous");
    test::CliResult r = runTovaro({"adpcm", path("bad.txt"), path("out.wav")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 5001: not hexadecimal"), std::string::npos) << r.err;
    EXPECT_EQ(files::read(dir / "out.wav"), "previous");
    // Only the input and the untouched earlier output remain, so the command must have removed its
    // temporary file.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"bad.txt", "out.wav"}));

    // A folder cannot be read; nothing is written either.
    std::filesystem::create_directory(dir / "folder");
    // A folder as input must fail as unreadable and leave the existing out.wav as it was.
    r = runTovaro({"adpcm", path("folder"), path("out.wav")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;
    EXPECT_EQ(files::read(dir / "out.wav"), "previous");
}
