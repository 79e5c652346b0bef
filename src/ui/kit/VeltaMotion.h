#pragma once

namespace tovaro {

// The kit's reduce-motion switch: when on, panels appear at once and nothing pulses or slides.
// Qt offers no portable reading of the desktop's setting, so the application sets it (from the
// desktop where it can read it; snapshots and tests turn it on for stable pictures).
// Main thread only.
class VeltaMotion {
public:
    static bool reduceMotion() { return reduce_; }
    static void setReduceMotion(bool reduce) { reduce_ = reduce; }

private:
    static inline bool reduce_ = false;
};

} // namespace tovaro
