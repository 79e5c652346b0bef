#pragma once

// The I/O entry points of the driver interface. startIO and stopIO take gControl; the others run
// on the audio I/O thread without locks.

#include "macos/driver/PlatformAudio.h"

namespace tovaro::driver {

OSStatus startIO(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt32 clientID);
OSStatus stopIO(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt32 clientID);
OSStatus zeroTimeStamp(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt32 clientID, Float64* outSampleTime,
    UInt64* outHostTime, UInt64* outSeed);
OSStatus willDoIO(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt32 clientID, UInt32 operation,
    Boolean* outWillDo, Boolean* outWillDoInPlace);
// BeginIOOperation and EndIOOperation: nothing to prepare or finish.
OSStatus ioBoundary(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt32 clientID, UInt32 operation,
    UInt32 frameCount, const AudioServerPlugInIOCycleInfo* cycle);
OSStatus doIO(AudioServerPlugInDriverRef driver, AudioObjectID device, AudioObjectID stream, UInt32 clientID,
    UInt32 operation, UInt32 frameCount, const AudioServerPlugInIOCycleInfo* cycle, void* mainBuffer,
    void* secondaryBuffer);

} // namespace tovaro::driver
