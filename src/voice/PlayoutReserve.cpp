/*
 * Converts the settings from seconds into frame counts at the given rate. take() then runs the
 * reserve as a state machine: it waits until the queue is old enough, plays whole buffers, and
 * after the ring runs dry tracks the gap until audio returns or the stream counts as ended.
 */
#include "voice/PlayoutReserve.h"

#include <algorithm>
#include <cmath>

namespace tovaro {

namespace {

size_t framesOf(double seconds, double rate)
{
    // Rounds up and clamps negative seconds to 0 and huge values to 1e12 frames, keeping the
    // size_t conversion in range. For example, 0.2 s at 48000 Hz gives 9600 frames.
    const double frames = std::ceil(std::max(seconds, 0.0) * rate);
    return frames < 1e12 ? size_t(frames) : size_t(1e12);
}

} // namespace

PlayoutReserve::PlayoutReserve(double sampleRate)
    : PlayoutReserve(sampleRate, Settings{})
{
}

PlayoutReserve::PlayoutReserve(double sampleRate, const Settings& settings)
{
    const double rate = std::isfinite(sampleRate) && sampleRate > 0 ? sampleRate : 48000.0;
    minimum_ = framesOf(settings.minimumSeconds, rate);
    maximum_ = std::max(minimum_, framesOf(settings.maximumSeconds, rate));
    grow_ = framesOf(settings.growSeconds, rate);
    shrink_ = framesOf(settings.shrinkSeconds, rate);
    calmPeriod_ = std::max<size_t>(1, framesOf(settings.calmSeconds, rate));
    streamEnd_ = std::max<size_t>(1, framesOf(settings.streamEndSeconds, rate));
    reserve_ = std::clamp(framesOf(settings.initialSeconds, rate), minimum_, maximum_);
}

PlayoutReserve::Portion PlayoutReserve::take(size_t available, size_t requested)
{
    if (requested == 0) return {};
    if (!playing_ && available > 0 && gapOpen_ && !gapConfirmed_) {
        // Audio came back after the ring ran dry: the link is rougher than the reserve allowed.
        gapConfirmed_ = true;
        ++underruns_;
        reserve_ = std::min(maximum_, reserve_ + grow_);
    }

    size_t lead = 0;
    size_t n = 0;
    if (playing_) {
        n = std::min(available, requested);
    } else if (available > 0) {
        age_ = std::max(age_, available);
        // Example: requested 512, reserve 1200, 600 queued. The age is 600 and the goal 1712, so
        // the lead is 1112 and the callback waits, leaving the age at 1112. Next callback: lead
        // 600, still waiting, age 1624. Then with 1700 queued: age 1700, lead 12, so 12 zeros and
        // then 500 frames play.
        const size_t goal = requested + reserve_;
        lead = goal > age_ ? goal - age_ : 0;
        if (lead < requested) {
            playing_ = true;
            age_ = 0;
            calm_ = 0;
            lowest_ = SIZE_MAX;
            n = std::min(available, requested - lead);
        } else {
            lead = 0;
            age_ += requested; // the next callback comes one buffer later
        }
    } else {
        // An empty ring while waiting forgets the age, so later audio starts its wait afresh.
        age_ = 0;
    }

    // A gap is booked only when playout resumes: its padded frames plus this buffer's lead.
    if (n > 0 && gapOpen_) {
        insertedSilence_ += gap_ + lead;
        gapOpen_ = false;
        gapConfirmed_ = false;
        gap_ = 0;
    }
    // Whatever remains after lead and frames is trailing silence. While playing, any of it means
    // the ring ran short, so playout stops.
    const size_t silence = requested - lead - n;
    if (playing_) {
        if (silence > 0) {
            playing_ = false;
            gapOpen_ = true;
            gapConfirmed_ = false;
            gap_ = silence;
        } else {
            watchCalm(available - n, requested);
        }
    } else if (gapOpen_) {
        gap_ += silence;
        if (!gapConfirmed_ && gap_ >= streamEnd_) {
            // Dry for this long: the stream ended with the audio that was played.
            gapOpen_ = false;
            gap_ = 0;
        }
    }
    return {lead, n};
}

void PlayoutReserve::watchCalm(size_t levelAfter, size_t requested)
{
    lowest_ = std::min(lowest_, levelAfter);
    calm_ += requested;
    if (calm_ < calmPeriod_) return;
    // Example: shrink 120, reserve 540 and minimum 480 give 480, not 420.
    if (lowest_ >= shrink_ && reserve_ > minimum_)
        reserve_ = std::max(minimum_, reserve_ - std::min(reserve_, shrink_));
    calm_ = 0;
    lowest_ = SIZE_MAX;
}

} // namespace tovaro
