#pragma once

#include "platform/AudioHardware.h"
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
// output unit on the audio I/O thread, the same samples on both channels. Each stream starts to
// play once a small jitter reserve has arrived (see PlayoutReserve), so that the bursts in which
// Bluetooth delivers the remote's notifications reach the recorder as one even stream; when the
// ring runs dry anyway the device hears silence, and that silence is counted.
//
// Threads: start, stop, enqueueMono and the getters on the main queue, all under one mutex.
// The render callback runs on the audio I/O thread and touches only the playout (the ring's
// spin lock and the reserve it alone owns), never this object or its mutex, and never
// allocates.
class VirtualMicAudioBridge {
public:
    struct LoopbackDevice {
        coreaudio::AudioObjectID id = coreaudio::kAudioObjectUnknown;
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

    explicit VirtualMicAudioBridge(
        AudioHardware& hardware, const PlayoutReserve::Settings& reserve = PlayoutReserve::Settings{});
    ~VirtualMicAudioBridge();
    VirtualMicAudioBridge(const VirtualMicAudioBridge&) = delete;
    VirtualMicAudioBridge& operator=(const VirtualMicAudioBridge&) = delete;

    // The first device with an output stream and a readable name that contains a hint, trying
    // the hints in order (hint order wins over device order). Its rate is the nominal rate, or
    // 48000 when that is unreadable or not in (0, 4294967295].
    static std::optional<LoopbackDevice> findLoopbackDevice(
        const AudioHardware& hardware, std::span<const std::string> hints);
    static std::optional<LoopbackDevice> findBlackHoleDevice(const AudioHardware& hardware);

    // Starts output to the loopback device unless running; true when running afterwards. A
    // failure leaves no unit and no ring behind.
    bool start();
    // Stops and disposes the unit, drops the ring and resets the resampler.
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

    // The output unit's render callback; `refCon` is the BridgePlayout to play. Audio I/O
    // thread: takes only the ring's lock, never allocates.
    static coreaudio::OSStatus render(void* refCon, coreaudio::AudioUnitRenderActionFlags* flags,
        const coreaudio::AudioTimeStamp* timeStamp, uint32_t bus, uint32_t frames, coreaudio::AudioBufferList* buffers);

private:
    std::unique_ptr<AudioOutputUnit> openUnit(const LoopbackDevice& device, BridgePlayout& playout);
    void resetStream();

    AudioHardware& hardware_;
    const PlayoutReserve::Settings reserveSettings_;
    mutable std::mutex lock_; // guards every field below
    std::unique_ptr<AudioOutputUnit> audioUnit_; // present exactly while running
    std::unique_ptr<BridgePlayout> playout_; // read by the render callback while audioUnit_ runs
    PlayoutStatistics finishedRuns_; // of the runs before the current one
    double outputRate_ = defaultSampleRate;
    std::optional<double> inputRate_;
    double nextInputPosition_ = 1.0;
    std::optional<float> previousSample_;
    std::optional<std::string> deviceName_;
    std::vector<float> resampled_; // reused output block of the resampler
};

} // namespace tovaro
