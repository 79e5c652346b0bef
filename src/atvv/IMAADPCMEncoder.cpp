/*
 * Encodes 16-bit samples to 4-bit IMA ADPCM codes, keeping the predictor and step index a decoder
 * would reach, so successive calls continue one stream.
 */
#include "atvv/IMAADPCMEncoder.h"

#include "atvv/IMAADPCMTables.h"

#include <algorithm>

namespace tovaro {

void IMAADPCMEncoder::reset(int16_t predictor, uint8_t stepIndex)
{
    predictor_ = predictor;
    // Indices past the table's end are clamped to its last entry.
    stepIndex_ = std::min<int>(stepIndex, ima::maxStepIndex);
}

uint8_t IMAADPCMEncoder::encodeSample(int16_t sample)
{
    int diff = sample - predictor_;
    unsigned code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    // Successive approximation of diff / step in three bits (4, 2, 1).
    int step = ima::stepTable[stepIndex_];
    // With a step of 16 and a difference of 13: 13 < 16 leaves bit 4 clear, 13 >= 8 sets bit 2 and
    // leaves 5, and 5 >= 4 sets bit 1, giving code 3.
    if (diff >= step) {
        code |= 4;
        diff -= step;
    }
    step >>= 1;
    if (diff >= step) {
        code |= 2;
        diff -= step;
    }
    step >>= 1;
    if (diff >= step) code |= 1;

    // The state advances from the chosen code exactly as a decoder's would, keeping both in step.
    ima::decodeNibble(predictor_, stepIndex_, code);
    return static_cast<uint8_t>(code);
}

std::vector<uint8_t> IMAADPCMEncoder::encode(std::span<const int16_t> samples)
{
    std::vector<uint8_t> out;
    out.reserve((samples.size() + 1) / 2);
    size_t i = 0;
    for (; i + 1 < samples.size(); i += 2) {
        const uint8_t first = encodeSample(samples[i]);
        out.push_back(pack(first, encodeSample(samples[i + 1])));
    }
    if (i < samples.size()) {
        const uint8_t first = encodeSample(samples[i]);
        // An odd final sample is encoded twice to fill the byte's second nibble.
        out.push_back(pack(first, encodeSample(samples[i])));
    }
    return out;
}

std::vector<uint8_t> IMAADPCMEncoder::encodeFrame(std::span<const int16_t> samples, uint16_t sequence, uint8_t remoteID)
{
    const int16_t first = samples.empty() ? static_cast<int16_t>(predictor_) : samples.front();
    // The first sample goes uncoded into the header as the new predictor, and only the rest are
    // coded. The header is the sequence's high and low bytes, remoteID, that sample big-endian,
    // then the step index.
    predictor_ = first;
    const auto raw = static_cast<uint16_t>(first);
    std::vector<uint8_t> frame{static_cast<uint8_t>(sequence >> 8), static_cast<uint8_t>(sequence & 0xFF), remoteID,
        static_cast<uint8_t>(raw >> 8), static_cast<uint8_t>(raw & 0xFF), static_cast<uint8_t>(stepIndex_)};
    if (!samples.empty()) {
        auto data = encode(samples.subspan(1));
        frame.insert(frame.end(), data.begin(), data.end());
    }
    return frame;
}

} // namespace tovaro
