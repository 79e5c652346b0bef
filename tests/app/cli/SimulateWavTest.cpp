#include "core/Files.h"
#include "voice/WavFile.h"

#include "app/cli/CliRunner.h"
#include "support/Correlation.h"
#include "support/SpeechFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tovaro;
using test::correlationAt;

namespace {

const std::string remoteLine = R"({"t":0,"remote":{"name":"Chromecast Remote","versionNumber":272}})";

} // namespace

// A push-to-talk utterance made from the speech fixture, played through `tovaro simulate`: the
// WAV of the virtual microphone, brought back to 16 kHz, is the utterance, later by the bridge's
// latency.
TEST(SimulateWavTest, TheVirtualMicrophoneCarriesTheUtterance)
{
    test::TempDir dir;
    const auto speechFile = test::sourceDir() / "tests/voice/fixtures/speech16k.wav";
    const double start = 1.0, from = 0.2, seconds = 2.0;
    auto lines = test::runTovaro({"voice-lines", speechFile.string(), "1", "--from", "0.2", "--seconds", "2"});
    ASSERT_EQ(lines.status, 0) << lines.err;
    const auto scenario = dir / "speech.jsonl";
    ASSERT_TRUE(files::writeAtomically(scenario, remoteLine + "\n" + lines.out + R"({"t":4.5,"end":true})" + "\n"));

    const auto wavPath = dir / "heard.wav";
    auto run = test::runTovaro({"simulate", scenario.string(), "--wav", wavPath.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string error;
    auto heard = WavFile::read(wavPath, &error);
    ASSERT_TRUE(heard) << error;
    EXPECT_EQ(heard->channels, 1);
    ASSERT_EQ(heard->sampleRate, 48000u);
    EXPECT_EQ(heard->frameCount(), size_t(4.5 * 48000));

    // Nothing before the utterance starts.
    for (size_t i = 0; i < size_t(start * 48000); ++i) ASSERT_EQ(heard->samples[i], 0.0f) << i;

    // The source, past the first 250 ms, compared with every third output sample at the phase and
    // lag that fit best.
    const auto speech = test::speech16k();
    const size_t settle = 16000 / 4;
    const size_t first = size_t(from * 16000) + settle;
    const std::vector<double> source(speech.begin() + first, speech.begin() + size_t((from + seconds) * 16000));
    const size_t heardStart = size_t((start + 0.25) * 48000);
    double best = 0;
    size_t bestLag = 0;
    for (size_t phase = 0; phase < 3; ++phase) {
        std::vector<double> back;
        for (size_t i = heardStart + phase; i < heard->samples.size(); i += 3) back.push_back(heard->samples[i]);
        for (size_t lag = 0; lag < 16000 / 10; ++lag) {
            const double c = correlationAt(source, back, lag);
            if (c > best) {
                best = c;
                bestLag = lag;
            }
        }
    }
    EXPECT_GT(best, 0.95) << "lag " << bestLag;
    EXPECT_LT(double(bestLag) / 16000, 0.1);
    RecordProperty("correlation", std::to_string(best));
    RecordProperty("latencyMs", std::to_string(double(bestLag) / 16.0));
}

TEST(SimulateWavTest, WavNeedsAPathAndAnUnwritablePathFails)
{
    test::TempDir dir;
    EXPECT_EQ(test::runTovaro({"simulate", "demo", "--wav"}).status, 2);
    const auto scenario = dir / "short.jsonl";
    ASSERT_TRUE(files::writeAtomically(scenario, remoteLine + "\n" + R"({"t":0.5,"end":true})" + "\n"));
    auto run = test::runTovaro({"simulate", scenario.string(), "--wav", (dir / "no/such/folder/x.wav").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("tovaro simulate: cannot write", 0), 0u) << run.err;
}

namespace {

// The source at 48 kHz the way the bridge resamples it: output k lies at input position k / 3.
std::vector<double> sourceAt48k(const std::vector<int16_t>& source)
{
    std::vector<double> out;
    for (size_t k = 0; k + 3 <= 3 * source.size(); ++k) {
        const size_t i = k / 3;
        const double a = source[i] / 32768.0;
        const double b = i + 1 < source.size() ? source[i + 1] / 32768.0 : a;
        out.push_back(a + (b - a) * double(k % 3) / 3.0);
    }
    return out;
}

std::vector<double> part(const std::vector<double>& samples, size_t from, size_t count)
{
    from = std::min(from, samples.size());
    count = std::min(count, samples.size() - from);
    return std::vector<double>(samples.begin() + long(from), samples.begin() + long(from + count));
}

} // namespace

// Whatever the phase between the remote's notifications and the device's render cycle, the
// virtual microphone carries the whole utterance without a gap: for starts 0.1 s apart (each
// moves the phase by 3/8 of a 512-frame render period), the WAV matches the source at one fixed
// latency, as a whole and in every 250 ms window after the first, and holds no silence between
// its first sound and its last where the source has sound.
TEST(SimulateWavTest, EveryStartTimeCarriesTheUtteranceWithoutGaps)
{
    test::TempDir dir;
    const auto speechFile = test::sourceDir() / "tests/voice/fixtures/speech16k.wav";
    const auto speech = test::speech16k();
    const std::vector<double> reference = sourceAt48k(speech);
    constexpr size_t window = 48000 / 4;

    for (int tenths = 10; tenths <= 35; ++tenths) {
        const double start = tenths / 10.0;
        SCOPED_TRACE("start " + std::to_string(start));
        auto lines = test::runTovaro({"voice-lines", speechFile.string(), std::to_string(start)});
        ASSERT_EQ(lines.status, 0) << lines.err;
        const auto scenario = dir / "speech.jsonl";
        const std::string end = R"({"t":)" + std::to_string(start + 3.5) + R"(,"end":true})";
        ASSERT_TRUE(files::writeAtomically(scenario, remoteLine + "\n" + lines.out + end + "\n"));
        const auto wavPath = dir / "heard.wav";
        auto run = test::runTovaro({"simulate", scenario.string(), "--wav", wavPath.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        std::string error;
        auto wav = WavFile::read(wavPath, &error);
        ASSERT_TRUE(wav) << error;
        const std::vector<double> heard(wav->samples.begin(), wav->samples.end());

        // The latency: the best fit within 1 ms of the first sound.
        const auto firstSound
            = size_t(std::find_if(heard.begin(), heard.end(), [](double s) { return s != 0.0; }) - heard.begin());
        ASSERT_LT(firstSound, heard.size());
        double whole = -1;
        size_t lag = 0;
        for (size_t candidate = firstSound > 48 ? firstSound - 48 : 0; candidate <= firstSound + 48; ++candidate) {
            const double c = correlationAt(reference, heard, candidate);
            if (c > whole) {
                whole = c;
                lag = candidate;
            }
        }
        EXPECT_GE(whole, 0.98);
        EXPECT_LT(double(lag) / 48000 - start, 0.05) << "latency";
        double worstWindow = 1;
        for (size_t from = window; from + window <= reference.size(); from += window) {
            const double c = correlationAt(part(reference, from, window), part(heard, lag + from, window), 0);
            worstWindow = std::min(worstWindow, c);
            EXPECT_GE(c, 0.95) << "window at " << double(from) / 48000 << " s";
        }
        size_t gapFrames = 0;
        for (size_t k = 0; k < reference.size() && lag + k < heard.size(); ++k) {
            if (heard[lag + k] == 0.0 && std::abs(reference[k]) > 1e-3) ++gapFrames;
        }
        EXPECT_EQ(gapFrames, 0u);
        RecordProperty("start" + std::to_string(tenths),
            std::to_string(whole) + " worst window " + std::to_string(worstWindow) + " latency ms "
                + std::to_string((double(lag) / 48000 - start) * 1000));
    }
}
