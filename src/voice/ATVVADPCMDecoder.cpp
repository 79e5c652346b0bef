#include "voice/ATVVADPCMDecoder.h"

#include "atvv/IMAADPCMTables.h"
#include "voice/SoftLimiter.h"

#include <algorithm>
#include <cmath>

namespace tovaro {

namespace {

// Accumulates the per-call measurements in double precision while samples are appended.
struct SampleSink {
    std::vector<float>& out;
    float gain;
    double sumSquares = 0;
    double sumValues = 0;

    void add(int value)
    {
        const float x = static_cast<float>(value) * (1.0f / 32768.0f); // exact: value · 2^-15
        // Gain above one would clip loud speech; the limiter bends its peaks instead. At unity
        // gain or below nothing can pass full scale and the samples stay exact.
        const float sample = gain > 1.0f ? SoftLimiter::apply(gain * x) : std::clamp(gain * x, -1.0f, 1.0f);
        out.push_back(sample);
        sumSquares += static_cast<double>(sample) * sample;
        sumValues += x;
    }
};

} // namespace

void ATVVADPCMDecoder::reset(int16_t newPredictor, uint8_t newStepIndex)
{
    predictor = newPredictor;
    stepIndex = std::min<int>(newStepIndex, ima::maxStepIndex);
}

ATVVADPCMDecoder::Result ATVVADPCMDecoder::decode(
    std::span<const uint8_t> bytes, ATVVVersion version, int expectedFrameSize, float gain)
{
    Result result;
    const bool header = usesHeader(bytes.size(), version, expectedFrameSize);
    const std::span<const uint8_t> data = header ? bytes.subspan(headerSize) : bytes;
    result.samples.reserve(2 * data.size() + (header ? 1 : 0));

    // Keep the state in range even if a caller assigned the fields directly.
    int p = std::clamp(predictor, -32768, 32767);
    int index = std::clamp(stepIndex, 0, ima::maxStepIndex);
    SampleSink sink{result.samples, gain};

    if (header) {
        p = static_cast<int16_t>(static_cast<uint16_t>(bytes[3] << 8 | bytes[4]));
        index = std::min<int>(bytes[5], ima::maxStepIndex);
        sink.add(p);
    }
    const unsigned firstShift = highNibbleFirst ? 4 : 0;
    const unsigned secondShift = highNibbleFirst ? 0 : 4;
    for (uint8_t byte : data) {
        sink.add(ima::decodeNibble(p, index, (byte >> firstShift) & 0x0F));
        sink.add(ima::decodeNibble(p, index, (byte >> secondShift) & 0x0F));
    }
    predictor = p;
    stepIndex = index;

    const size_t count = result.samples.size();
    if (count > 0) {
        result.rms = static_cast<float>(std::sqrt(sink.sumSquares / static_cast<double>(count)));
        result.dcOffset = static_cast<float>(std::fabs(sink.sumValues / static_cast<double>(count)));
    }
    return result;
}

} // namespace tovaro
