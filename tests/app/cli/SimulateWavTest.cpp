#include "core/Files.h"
#include "voice/WavFile.h"

#include "app/cli/CliRunner.h"
#include "support/Correlation.h"
#include "support/SpeechFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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

    // The source, past the first 250 ms in which the bridge (which plays without a reserve) settles
    // its latency; compared with every third output sample at the phase and lag that fit best.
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
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos);
}
