#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tovaro {

// A standard IMA ADPCM encoder (4 bits per sample, mono) whose state follows the decoder step
// by step, so ATVVADPCMDecoder reproduces exactly the values this encoder predicted. It feeds
// the simulated remote and the tests; the application itself only decodes.
class IMAADPCMEncoder {
public:
    explicit IMAADPCMEncoder(bool highNibbleFirst = true)
        : highNibbleFirst_(highNibbleFirst)
    {
    }

    // Out-of-range step indices are capped at 88.
    void reset(int16_t predictor = 0, uint8_t stepIndex = 0);

    // Encodes one sample and returns its 4-bit code; the state moves as the decoder's will.
    uint8_t encodeSample(int16_t sample);
    // Two samples per byte in the configured nibble order. An odd count is completed by
    // encoding the last sample once more, so encoder and decoder stay in step.
    std::vector<uint8_t> encode(std::span<const int16_t> samples);
    // A v0.4 audio frame: the 6-byte header (sequence, remote id, predictor, step index) and the
    // data. The first sample becomes the header's predictor (the decoder emits it as a sample),
    // the rest are coded from there: 257 samples make the usual 134-byte frame.
    std::vector<uint8_t> encodeFrame(std::span<const int16_t> samples, uint16_t sequence, uint8_t remoteID);

    // What the decoder holds after the samples encoded so far.
    int predictor() const { return predictor_; }
    int stepIndex() const { return stepIndex_; }
    bool highNibbleFirst() const { return highNibbleFirst_; }
    void setHighNibbleFirst(bool value) { highNibbleFirst_ = value; }

private:
    uint8_t pack(uint8_t first, uint8_t second) const
    {
        return highNibbleFirst_ ? static_cast<uint8_t>(first << 4 | second) : static_cast<uint8_t>(second << 4 | first);
    }

    int predictor_ = 0;
    int stepIndex_ = 0;
    bool highNibbleFirst_;
};

} // namespace tovaro
