/*
 * Defines the driver's global state with its start values: 48000 Hz, input active (state 1, bit 0
 * set), output active, no host, a zeroed ring and cursors at zero.
 */
#include "macos/driver/DriverState.h"

namespace tovaro::driver {

pthread_mutex_t gControl = PTHREAD_MUTEX_INITIALIZER;
std::atomic<UInt32> gRate{kDefaultSampleRate};
std::atomic<UInt64> gInputState{1};
std::atomic<bool> gOutputActive{true};
std::atomic<UInt32> gReferences{0};
AudioServerPlugInHostRef gHost = nullptr;
Float64 gTicksPerSecond = 0;
std::atomic<UInt32> gIOClients{0};

std::atomic<UInt64> gRing[kRingFrames];
std::atomic<UInt64> gWriteFrame{0};
std::atomic<UInt64> gReadFrame{0};
std::atomic<UInt64> gOverwriteFloor{0};
std::atomic<bool> gHasReadSinceStart{false};
ReadCache gReadCache;
std::atomic<UInt64> gClockSeed{0};
ClockSlot gClockSlots[2];

// The I/O thread would otherwise risk blocking on a hidden lock inside these atomics.
static_assert(std::atomic<UInt64>::is_always_lock_free && std::atomic<Float64>::is_always_lock_free,
    "the I/O path relies on lock-free 64-bit atomics");

} // namespace tovaro::driver
