#pragma once

// The real-time half of the driver: the ring that carries the output stream back to the input
// stream, and the device clock. writeMix, readInput and readClock run on the audio I/O thread:
// no allocation, no lock, no system call. The reset and publication steps run under gControl
// while no I/O cycle does.

#include "macos/driver/PlatformAudio.h"

namespace tovaro::driver {

// ---- Reset steps (caller holds gControl)

void zeroRing();
// Cursors, overwrite floor, "read since start" and the read cache; the ring keeps its frames.
void resetCursors();
// Publishes a new clock: anchor now, ticks per frame from gTicksPerSecond and the rate.
void reanchorClock(UInt32 rate);
void publishClock(UInt64 anchor, Float64 ticksPerFrame);

// ---- Clock

struct ClockReading {
    UInt64 anchor;
    Float64 ticksPerFrame;
    UInt64 seed;
};

// A consistent pair of clock parameters and the publication they came from; never blocks.
ClockReading readClock();

struct ZeroTimeStamp {
    Float64 sampleTime;
    UInt64 hostTime;
};

// The latest zero timestamp at host time `now`: whole periods of 4096 frames since the anchor.
ZeroTimeStamp zeroTimeStampAt(UInt64 now, UInt64 anchor, Float64 ticksPerFrame);

// ---- Ring

// Appends `frameCount` interleaved stereo frames (silence while the output stream is inactive).
void writeMix(const Float32* frames, UInt32 frameCount);
// Fills `frameCount` interleaved stereo frames from the ring; zeros where there is nothing to play.
void readInput(Float32* frames, UInt32 frameCount, const AudioServerPlugInIOCycleInfo* cycle);

} // namespace tovaro::driver
