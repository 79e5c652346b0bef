#pragma once

#include "platform/AudioSystem.h"
#include "voice/BridgePlayout.h"

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tovaro {

// Plays decoded voice audio into the output stream of a loopback device (the virtual microphone,
// or a BlackHole device), whose input stream other applications then record. Mono blocks at the
// remote's rate are resampled to the device's nominal rate, queued in a ring and pulled by an
// playback stream on the audio thread, the same samples on both channels. Each stream starts to
// play once a small jitter reserve has arrived (see PlayoutReserve), so that the bursts in which
// Bluetooth delivers the remote's notifications reach the recorder as one even stream; when the
// ring runs dry anyway the device hears silence, and that silence is counted.
//
// Threads: start, stop, enqueueMono and the getters on the main queue, all under one mutex.
// The render callback runs on the audio thread and touches only the playout (the ring's
// spin lock and the reserve it alone owns), never this object or its mutex, and never
// allocates.
class VirtualMicAudioBridge {
public:
    struct LoopbackDevice {
        std::string id; // the output's id in the audio system
        std::string name;
        double sampleRate = 48000;
        bool operator==(const LoopbackDevice&) const = default;
    };

    // "Vendrel" (the virtual microphone "Vendrel Remote Mic") before "BlackHole".
    static const std::vector<std::string>& preferredHints();
    static constexpr double defaultSampleRate = 48000;

    // What the playout did since this bridge was made, over every run.
    struct PlayoutStatistics {
        uint64_t insertedSilenceFrames = 0; // silence played inside streams, at the device rate
        uint64_t underruns = 0; // gaps inside streams
        bool operator==(const PlayoutStatistics&) const = default;
    };

    // `loopbackHints` name the devices it plays into, most wanted first.
    explicit VirtualMicAudioBridge(AudioSystem& audio,
        const PlayoutReserve::Settings& reserve = PlayoutReserve::Settings{},
        std::vector<std::string> loopbackHints = preferredHints());
    ~VirtualMicAudioBridge();
    VirtualMicAudioBridge(const VirtualMicAudioBridge&) = delete;
    VirtualMicAudioBridge& operator=(const VirtualMicAudioBridge&) = delete;

    // The first output whose name contains a hint, trying the hints in order (hint order wins
    // over device order). Its rate is the device's, or 48000 when that is unknown or not in
    // (0, 4294967295].
    static std::optional<LoopbackDevice> findLoopbackDevice(
        const AudioSystem& audio, std::span<const std::string> hints);
    static std::optional<LoopbackDevice> findVirtualMicDevice(const AudioSystem& audio);

    // Starts output to the loopback device unless running; true when running afterwards. A
    // failure leaves no stream and no ring behind.
    bool start();
    // Stops and closes the stream, drops the ring and resets the resampler.
    void stop();
    // Resamples one block to the device rate and queues it. Dropped while stopped, when empty, or
    // when the rate is not a finite positive number.
    void enqueueMono(std::span<const float> samples, double inputSampleRate);

    bool isRunning() const;
    std::optional<std::string> targetDeviceName() const;
    // Resampler state, for diagnostics and tests.
    double outputRate() const;
    std::optional<double> inputRate() const;
    double nextInputPosition() const;
    std::optional<float> previousSample() const;
    PlayoutStatistics playoutStatistics() const;
    // Frames the current run keeps in hand beyond one render buffer (0 while stopped).
    size_t reserveFrames() const;

    // The stream's render callback: plays `playout` into the left channel and, when there is
    // one, the same into the right. Audio thread: takes only the ring's lock, never allocates.
    static void render(BridgePlayout& playout, std::span<float* const> channels, uint32_t frames);

private:
    void resetStream();

    AudioSystem& audio_;
    const PlayoutReserve::Settings reserveSettings_;
    const std::vector<std::string> loopbackHints_;
    mutable std::mutex lock_; // guards every field below
    std::unique_ptr<PlaybackStream> stream_; // present exactly while running
    std::unique_ptr<BridgePlayout> playout_; // read by the render callback while stream_ runs
    PlayoutStatistics finishedRuns_; // of the runs before the current one
    double outputRate_ = defaultSampleRate;
    std::optional<double> inputRate_;
    double nextInputPosition_ = 1.0;
    std::optional<float> previousSample_;
    std::optional<std::string> deviceName_;
    std::vector<float> resampled_; // reused output block of the resampler
};

} // namespace tovaro
