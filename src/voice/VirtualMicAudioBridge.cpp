/*
 * Feeds mono voice blocks into the output side of a loopback device. start picks the first output
 * named by a hint and opens a two-channel stream whose callback pulls from a BridgePlayout ring.
 * enqueueMono resamples each block linearly to that rate and writes it into the ring, and stop
 * closes the stream before dropping the ring. The resampler's position and last sample carry
 * across blocks so they join without a step, and counters survive stop in finishedRuns_.
 */
#include "voice/VirtualMicAudioBridge.h"

#include "core/Text.h"
#include "voice/AudioDeviceHints.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tovaro {

namespace {

constexpr double highestNominalRate = 4294967295.0;
constexpr double minimumBufferedSamples = 48000; // the ring and a block's output: at least 1 s at 48 kHz

// One second at the device rate, never less than 48000 samples.
std::ptrdiff_t oneSecondOfSamples(double rate)
{
    // Rounds the rate up and applies the floor: 44100 gives 48000, 96000 gives 96000, 44100.5
    // gives 48000.
    return std::ptrdiff_t(std::max(std::ceil(rate), minimumBufferedSamples));
}

} // namespace

const std::vector<std::string>& VirtualMicAudioBridge::preferredHints()
{
    static const std::vector<std::string> hints = AudioDeviceHints::macOS().loopback;
    return hints;
}

VirtualMicAudioBridge::VirtualMicAudioBridge(
    AudioSystem& audio, const PlayoutReserve::Settings& reserve, std::vector<std::string> loopbackHints)
    : audio_(audio)
    , reserveSettings_(reserve)
    , loopbackHints_(std::move(loopbackHints))
{
}

VirtualMicAudioBridge::~VirtualMicAudioBridge()
{
    stop();
}

std::optional<VirtualMicAudioBridge::LoopbackDevice> VirtualMicAudioBridge::findLoopbackDevice(
    const AudioSystem& audio, std::span<const std::string> hints)
{
    const std::vector<AudioDevice> outputs = audio.outputs();
    for (const std::string& hint : hints) {
        if (hint.empty()) continue;
        for (const AudioDevice& output : outputs) {
            if (!text::caseInsensitiveContains(output.description, hint)) continue;
            const double rate = output.sampleRate;
            const bool usable = std::isfinite(rate) && rate > 0 && rate <= highestNominalRate;
            // The first matching output is returned even when its rate is non-finite, not positive
            // or above highestNominalRate; it then gets defaultSampleRate rather than being
            // skipped for a later match.
            return LoopbackDevice{output.id, output.description, usable ? rate : defaultSampleRate};
        }
    }
    return std::nullopt;
}

std::optional<VirtualMicAudioBridge::LoopbackDevice> VirtualMicAudioBridge::findVirtualMicDevice(
    const AudioSystem& audio)
{
    return findLoopbackDevice(audio, preferredHints());
}

bool VirtualMicAudioBridge::start()
{
    std::lock_guard guard(lock_);
    // Already running: nothing is reopened, even if the hints would now pick another device.
    if (stream_) return true;
    const auto device = findLoopbackDevice(audio_, loopbackHints_);
    if (!device) return false;

    std::unique_ptr<BridgePlayout> playout;
    try {
        playout = std::make_unique<BridgePlayout>(
            oneSecondOfSamples(device->sampleRate), device->sampleRate, reserveSettings_);
    } catch (const std::bad_alloc&) {
        return false; // a rate too high to buffer a second of: no bridge rather than a crash
    }
    // The callback captures only this raw pointer, never this object, so the audio thread never
    // takes lock_; playout_ must outlive stream_, which stop keeps by stopping the stream first.
    BridgePlayout* played = playout.get();
    auto stream = audio_.openPlayback(device->id, PlaybackFormat{device->sampleRate, 2},
        [played](std::span<float* const> channels, uint32_t frames) { render(*played, channels, frames); });
    // On failure both locals go out of scope, stream before playout, and no member has been set,
    // so the bridge stays stopped.
    if (!stream || !stream->start()) return false;

    stream_ = std::move(stream);
    playout_ = std::move(playout);
    outputRate_ = device->sampleRate;
    deviceName_ = device->name;
    return true;
}

void VirtualMicAudioBridge::stop()
{
    std::lock_guard guard(lock_);
    // The stream goes first: once it is stopped no render callback can reach the ring.
    if (stream_) {
        stream_->stop();
        stream_.reset();
    }
    if (playout_) {
        playout_->clear();
        // The run's counters are added to finishedRuns_ before the ring is dropped, so
        // playoutStatistics keeps totals across runs.
        finishedRuns_.insertedSilenceFrames += playout_->insertedSilenceFrames();
        finishedRuns_.underruns += playout_->underruns();
        playout_.reset();
    }
    resetStream();
    deviceName_.reset();
}

void VirtualMicAudioBridge::resetStream()
{
    inputRate_.reset();
    // 1.0 puts the first output after a reset exactly on the block's first sample.
    nextInputPosition_ = 1.0;
    previousSample_.reset();
}

void VirtualMicAudioBridge::enqueueMono(std::span<const float> samples, double rate)
{
    if (samples.empty() || !std::isfinite(rate) || rate <= 0) return;
    std::lock_guard guard(lock_);
    if (!stream_ || !playout_) return;

    // A new input rate restarts the resampler, since a position counted in samples of the old rate
    // means nothing at the new one.
    if (!inputRate_ || *inputRate_ != rate) {
        resetStream();
        inputRate_ = rate;
    }
    const float last = samples.back();
    // Rates within 1 Hz of the device rate pass through unchanged, e.g. 48000.4 into 48000.
    if (std::abs(rate - outputRate_) < 1) {
        previousSample_ = last;
        playout_->write(samples);
        return;
    }

    // Linear interpolation. Positions count in input samples: 0 is the last sample of the
    // previous block (or this block's first after a reset), k is samples[k - 1].
    const double step = rate / outputRate_;
    const auto limit = size_t(oneSecondOfSamples(outputRate_));
    const double n = double(samples.size());
    double p = nextInputPosition_;
    // A block too long to turn into at most `limit` outputs keeps only its last `limit`, on the
    // same grid of positions.
    if ((n - p) / step >= double(limit)) p = n - std::fmod(n - p, step) - step * double(limit - 1);

    const float origin = previousSample_.value_or(samples.front());
    const auto valueAt = [&](size_t position) { return position == 0 ? origin : samples[position - 1]; };
    resampled_.clear();
    // Example: 16000 into 48000 gives step 1/3; a 160-sample block from p = 1 yields about 478
    // outputs, carries about 1/3, and the next block then yields about 480.
    while (p <= n && resampled_.size() < limit) {
        const double at = std::max(p, 0.0);
        const auto i = size_t(at);
        const double a = valueAt(i);
        // At position n there is no next sample, so the last one is held instead of reading past
        // the block.
        const double b = i == samples.size() ? a : valueAt(i + 1);
        resampled_.push_back(float(a + (b - a) * (at - double(i))));
        p += step;
    }
    // Subtracting n rebases the position onto the next block, whose position 0 is this block's
    // last sample, kept in previousSample_.
    nextInputPosition_ = p - n;
    previousSample_ = last;
    if (!resampled_.empty()) playout_->write(resampled_);
}

void VirtualMicAudioBridge::render(BridgePlayout& playout, std::span<float* const> channels, uint32_t frames)
{
    if (channels.empty() || frames == 0) return;
    // A one-channel stream gets a null right channel; otherwise both channels receive the same
    // mono signal.
    playout.render(channels[0], channels.size() >= 2 ? channels[1] : nullptr, frames);
}

bool VirtualMicAudioBridge::isRunning() const
{
    std::lock_guard guard(lock_);
    return stream_ != nullptr;
}

std::optional<std::string> VirtualMicAudioBridge::targetDeviceName() const
{
    std::lock_guard guard(lock_);
    return deviceName_;
}

double VirtualMicAudioBridge::outputRate() const
{
    std::lock_guard guard(lock_);
    return outputRate_;
}

std::optional<double> VirtualMicAudioBridge::inputRate() const
{
    std::lock_guard guard(lock_);
    return inputRate_;
}

double VirtualMicAudioBridge::nextInputPosition() const
{
    std::lock_guard guard(lock_);
    return nextInputPosition_;
}

std::optional<float> VirtualMicAudioBridge::previousSample() const
{
    std::lock_guard guard(lock_);
    return previousSample_;
}

VirtualMicAudioBridge::PlayoutStatistics VirtualMicAudioBridge::playoutStatistics() const
{
    std::lock_guard guard(lock_);
    PlayoutStatistics statistics = finishedRuns_;
    if (playout_) {
        statistics.insertedSilenceFrames += playout_->insertedSilenceFrames();
        statistics.underruns += playout_->underruns();
    }
    return statistics;
}

size_t VirtualMicAudioBridge::reserveFrames() const
{
    std::lock_guard guard(lock_);
    return playout_ ? playout_->reserveFrames() : 0;
}

} // namespace tovaro
