#pragma once

#include <cstddef>
#include <cstdint>

namespace tovaro {

// The jitter reserve of the voice bridge's playout: how much audio the render side keeps in
// hand so that the uneven arrival of the remote's notifications (bursts at each Bluetooth
// connection event, a few milliseconds early or late) never reaches the recorder as gaps.
//
// Playout of a stream starts once its oldest sample is certainly one render buffer plus the
// reserve old. Render callbacks see time only in buffers and the ring fills in bursts, so the
// age is kept as a lower bound: what is queued is at least as old as its own length, and every
// callback since then has added its buffer. At the callback where the bound comes within a
// buffer of the goal, playout starts partway into that buffer, after the silence that makes
// the oldest sample exactly that old: the delay is set to the frame rather than to a whole
// buffer or burst, which keeps the latency low. An utterance shorter than the reserve plays
// once its time has passed. From then on every callback takes a whole buffer. A
// callback that finds less plays what there is and ends the playout: the following callbacks
// are silent until the reserve has built up again. When audio comes back after such a gap,
// the gap was inside the stream: it is counted (every frame of it, from the first padded frame
// to the first frame played again) and the reserve grows by a step for the rest of the run. A
// ring that stays dry for `streamEndSeconds` was the end of the stream, not a gap. While a
// playout runs a whole calm period without the ring coming closer than a step to empty, the
// reserve shrinks by a small step; the audio already buffered keeps playing, so shrinking
// never drops a sample and applies from the next start of playout.
//
// A plain value of counters and frame counts, used by the audio I/O thread alone: no
// allocation, no locks, no clock (time is counted in rendered frames).
class PlayoutReserve {
public:
    struct Settings {
        double initialSeconds = 0.024;
        double minimumSeconds = 0.010;
        double maximumSeconds = 0.100;
        double growSeconds = 0.010;
        double shrinkSeconds = 0.0025;
        double calmSeconds = 5.0;
        double streamEndSeconds = 0.2;
    };

    // How one render buffer is made: `lead` frames of silence, then `frames` from the queue,
    // then silence up to the buffer's end.
    struct Portion {
        size_t lead = 0;
        size_t frames = 0;
        bool operator==(const Portion&) const = default;
    };

    explicit PlayoutReserve(double sampleRate);
    PlayoutReserve(double sampleRate, const Settings& settings);

    // One render callback wants `requested` frames while `available` are queued.
    Portion take(size_t available, size_t requested);

    bool isPlaying() const { return playing_; }
    // Frames kept in hand beyond one render buffer before playout starts.
    size_t reserveFrames() const { return reserve_; }
    // Frames of silence played inside streams, and the gaps they made.
    uint64_t insertedSilenceFrames() const { return insertedSilence_; }
    uint64_t underruns() const { return underruns_; }

private:
    void watchCalm(size_t levelAfter, size_t requested);

    size_t minimum_;
    size_t maximum_;
    size_t grow_;
    size_t shrink_;
    size_t calmPeriod_;
    size_t streamEnd_;

    size_t reserve_;
    bool playing_ = false;
    size_t age_ = 0; // before playout: the least age, in frames, the oldest queued sample has
    bool gapOpen_ = false; // playout ran dry and has not resumed
    bool gapConfirmed_ = false; // audio came back after the gap opened
    size_t gap_ = 0; // silent frames since the ring ran dry
    size_t calm_ = 0; // frames played since the calm period began
    size_t lowest_ = SIZE_MAX; // the lowest level after a callback in that period
    uint64_t insertedSilence_ = 0;
    uint64_t underruns_ = 0;
};

} // namespace tovaro
