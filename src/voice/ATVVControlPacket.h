#pragma once

#include "atvv/ATVVCodec.h"
#include "atvv/ATVVVersion.h"
#include "voice/ATVVCapabilities.h"

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace tovaro {

// One control notification of the voice service, parsed. Multi-byte fields are big-endian on
// the wire.
struct ATVVControlPacket {
    struct AudioStop {
        uint8_t reason = 0;
        bool operator==(const AudioStop&) const = default;
    };
    // reason 0: the host opened the microphone; any other value: the remote opened it on its
    // own because the user pressed the voice key.
    struct AudioStart {
        uint8_t reason = 0;
        ATVVCodec codec = ATVVCodec::adpcm16k;
        uint8_t streamID = 0;
        bool operator==(const AudioStart&) const = default;
    };
    struct AudioSync {
        ATVVCodec codec = ATVVCodec::adpcm16k;
        uint16_t sequence = 0;
        int16_t predictor = 0;
        uint8_t stepIndex = 0;
        bool operator==(const AudioSync&) const = default;
    };
    struct MicOpenError {
        uint16_t code = 0;
        bool operator==(const MicOpenError&) const = default;
    };
    struct Unknown {
        std::vector<uint8_t> bytes; // the whole notification
        bool operator==(const Unknown&) const = default;
    };
    struct StartSearch {
        bool operator==(const StartSearch&) const = default;
    };

    using Payload
        = std::variant<AudioStop, AudioStart, AudioSync, ATVVCapabilities, MicOpenError, Unknown, StartSearch>;
    Payload payload;

    // Never fails: anything unrecognised or malformed becomes `Unknown` with all its bytes, except
    // a short or codec-less audio start, which reads as a host-requested 16 kHz start on stream 0.
    // `version` comes from the capabilities received on this connection (absent before any); it
    // only matters for the audio sync opcode, which v0.4 remotes do not have.
    static ATVVControlPacket parse(std::span<const uint8_t> bytes, std::optional<ATVVVersion> version);

    template <typename T> const T* as() const { return std::get_if<T>(&payload); }
    template <typename T> bool is() const { return std::holds_alternative<T>(payload); }

    bool operator==(const ATVVControlPacket&) const = default;
};

} // namespace tovaro
