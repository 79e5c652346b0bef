#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace tovaro {

// What a playback stream plays: 32-bit float samples at `sampleRate`, one or two channels.
struct PlaybackFormat {
    double sampleRate = 48000;
    uint32_t channels = 2;
    bool operator==(const PlaybackFormat&) const = default;
};

// One stream of audio into one output device, pulled by its render callback on the audio
// thread. AudioSystem::openPlayback makes it (stopped); start() makes it play, stop() ends the
// playing, destruction stops it first.
//
// Threads: start, stop and the getters on the owner's thread (the main queue). The render
// callback runs on the audio thread between start() and stop(): it must take no lock but a spin
// lock, never allocate, never block. Once stop() returns the callback is not running and is not
// called again until the next start().
class PlaybackStream {
public:
    // Audio thread: fills `frames` samples into each of the channels (one buffer per channel,
    // as many as the format has, each at least `frames` long).
    using Render = std::function<void(std::span<float* const> channels, uint32_t frames)>;

    virtual ~PlaybackStream() = default;

    // True when the stream plays afterwards (also when it already did).
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The id of the output device it plays into (see AudioDevice::id).
    virtual const std::string& output() const = 0;
    // Gaps the backend reported where the callback's audio came too late; 0 where the backend
    // cannot tell. Any thread.
    virtual uint64_t underruns() const { return 0; }
};

} // namespace tovaro
