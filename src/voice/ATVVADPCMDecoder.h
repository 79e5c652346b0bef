#pragma once

#include "atvv/ATVVVersion.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tovaro {

// Turns the voice service's audio notifications (IMA ADPCM, 4 bits per sample, mono) into float
// samples in −1…1 and measures each notification's level. The state carries over between calls:
// a v1.0 stream is one continuous ADPCM stream across notifications.
//
// Layout of a notification: every byte is data (two samples), except for a v0.4 remote whose
// notification is exactly its frame size (and at least 6 bytes): then a 6-byte header comes
// first — sequence (2), remote id (1), predictor (signed 16-bit, big-endian), step index — and
// the header's predictor is the first sample of the frame.
//
// A plain value: no locking, allocates only the result (main thread in the application).
struct ATVVADPCMDecoder {
    struct Result {
        std::vector<float> samples;
        float rms = 0; // of the gained, limited samples
        float dcOffset = 0; // |mean| of the samples before gain and limiting
        bool operator==(const Result&) const = default;
    };

    int predictor = 0; // last decoded 16-bit value, −32768…32767
    int stepIndex = 0; // 0…88
    bool highNibbleFirst = true; // which half of a byte is the earlier sample

    // Out-of-range step indices (from a header or a sync packet) are capped at 88.
    void reset(int16_t newPredictor, uint8_t newStepIndex);

    // `expectedFrameSize` is the frame size of the remote's capabilities (0 when unknown); it
    // only matters for v0.4.
    Result decode(std::span<const uint8_t> bytes, ATVVVersion version, int expectedFrameSize, float gain);

    static constexpr size_t headerSize = 6;
    static bool usesHeader(size_t byteCount, ATVVVersion version, int expectedFrameSize)
    {
        return version == ATVVVersion::v04 && byteCount >= headerSize && expectedFrameSize >= 0
            && byteCount == static_cast<size_t>(expectedFrameSize);
    }

    bool operator==(const ATVVADPCMDecoder&) const = default;
};

} // namespace tovaro
