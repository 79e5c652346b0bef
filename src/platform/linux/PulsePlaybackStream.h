#pragma once

#include "platform/PlaybackStream.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tovaro {

class PulseAudioSystem;

// A float32 playback stream into one sink over libpulse, whose write callback pulls the render
// callback (one buffer per channel, then interleaved for the server). The stream asks for a
// small buffer (see targetLatencySeconds) and never moves to another sink: voice meant for the
// virtual microphone must not come out of the speakers. When the sink or the whole server goes
// away the server's stream dies; while this stream runs, it plays into the sink again as soon as
// a sink of that name is back. Underruns the server reports are counted.
//
// Threads: start, stop and the getters on the owner's thread (the main queue). The render
// callback runs on the libpulse loop thread with the loop locked; stop() takes that lock, so
// once it returns the callback is not running and is not called again. The audio system it came
// from must outlive it.
class PulsePlaybackStream final : public PlaybackStream {
public:
    // The stream's buffer: 10 ms to begin with; each underrun the server reports adds 5 ms, up
    // to 40 ms, for as long as the stream lives (a busy machine needs more than an idle one).
    static constexpr double targetLatencySeconds = 0.010;
    static constexpr double latencyStepSeconds = 0.005;
    static constexpr double maximumLatencySeconds = 0.040;
    static constexpr double requestSeconds = 0.0025;
    static constexpr const char* streamName = "Vendrel Remote Mic Output";

    // `format` must be playable (one or two channels, a rate libpulse takes).
    PulsePlaybackStream(PulseAudioSystem& system, std::string sink, const PlaybackFormat& format, Render render);
    ~PulsePlaybackStream() override;
    PulsePlaybackStream(const PulsePlaybackStream&) = delete;
    PulsePlaybackStream& operator=(const PulsePlaybackStream&) = delete;

    bool start() override;
    void stop() override;
    bool isRunning() const override;
    const std::string& output() const override { return sinkName_; }
    // Any thread.
    uint64_t underruns() const override { return underruns_.load(std::memory_order_relaxed); }

    // Any thread.
    uint64_t renderedFrames() const { return renderedFrames_.load(std::memory_order_relaxed); }
    // The buffer the stream asks the server for now.
    double targetLatency() const { return targetLatency_.load(std::memory_order_relaxed); }
    // Main queue: whether the server's stream plays now (false while the sink or the server is away).
    bool isPlaying() const;

private:
    friend class PulseAudioSystem;

    // Loop thread, loop locked (the audio system calls these).
    void sinkArrived(const std::string& name);
    void connectionLost();

    bool openStream(pa_context* context); // loop locked
    pa_buffer_attr bufferAttributes(const pa_sample_spec& spec) const;
    void closeStream(); // loop locked
    void fill(size_t bytes);
    void wakeSink(pa_context* context); // loop locked
    static void streamStateChanged(pa_stream* stream, void* self);
    static void writeRequested(pa_stream* stream, size_t bytes, void* self);
    static void underflowed(pa_stream* stream, void* self);

    PulseAudioSystem& system_;
    const std::string sinkName_;
    const uint32_t channels_;
    const uint32_t rate_;
    const Render render_;
    // One second of room: the server asks for far less at a time, and a larger request is filled
    // in pieces.
    const size_t capacityFrames_;
    std::vector<float> scratch_; // channels_ x capacityFrames_
    float* channelBuffers_[2] = {nullptr, nullptr};

    // Guarded by the loop lock.
    bool running_ = false;
    pa_stream* stream_ = nullptr; // owned

    std::atomic<uint64_t> underruns_{0};
    std::atomic<double> targetLatency_{targetLatencySeconds}; // written on the loop thread
    std::atomic<uint64_t> renderedFrames_{0};
};

} // namespace tovaro
