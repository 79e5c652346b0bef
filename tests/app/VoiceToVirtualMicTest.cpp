#include "app/MicSessionCoordinator.h"

#include "support/Correlation.h"
#include "support/MicRig.h"
#include "support/SpeechFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tovaro;
using test::correlationAt;
using test::MicRig;

// What a recording application hears on the virtual microphone during push-to-talk is the
// remote's speech: decoded, resampled to the device rate and played through the loopback.
TEST(VoiceToVirtualMicTest, ARecorderHearsTheRemotesSpeech)
{
    MicRig rig;
    rig.configure([](AppConfig& c) { c.micGain = 1.0f; });
    const auto speech = test::speech16k();
    rig.remote.speak(speech);
    rig.remote.pressVoiceKey();
    rig.queue.advance(double(speech.size()) / 16000.0 + 0.2);
    rig.remote.releaseVoiceKey();
    rig.queue.advance(1);

    const auto heard48k = rig.audio.loopbackInput(rig.devices.vendrelRemoteMic);
    ASSERT_GT(heard48k.size(), speech.size() * 3);
    // Back to 16 kHz: one sample in three of the linear interpolation is an input sample; which
    // one depends on where the stream landed in the device's buffers. The comparison starts
    // 250 ms in.
    const size_t settle = 16000 / 4;
    const std::vector<double> source(speech.begin() + settle, speech.end());
    double best = 0;
    size_t bestLag = 0;
    for (size_t phase = 0; phase < 3; ++phase) {
        std::vector<double> heard;
        for (size_t i = phase + settle * 3; i < heard48k.size(); i += 3) heard.push_back(heard48k[i] * 32768.0);
        for (size_t lag = 0; lag < 16000 / 10; ++lag) { // up to 100 ms of bridge latency
            const double c = correlationAt(source, heard, lag);
            if (c > best) {
                best = c;
                bestLag = lag;
            }
        }
    }
    EXPECT_GT(best, 0.95) << "lag " << bestLag;
    EXPECT_LT(double(bestLag) / 16000.0, 0.1);
}
