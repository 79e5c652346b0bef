/*
 * Declares the functions that fill the property slots of the driver table. Each receives the
 * driver reference, object ID, client process ID and property address. The size and data calls
 * also receive the qualifier. The process ID is ignored by the implementations, so answers do not
 * vary by client.
 */
#pragma once

// The five property entry points of the driver interface; every one decides through lookup.

#include "macos/driver/PlatformAudio.h"

namespace tovaro::driver {

Boolean hasProperty(AudioServerPlugInDriverRef driver, AudioObjectID objectID, pid_t clientProcessID,
    const AudioObjectPropertyAddress* address);
OSStatus isSettable(AudioServerPlugInDriverRef driver, AudioObjectID objectID, pid_t clientProcessID,
    const AudioObjectPropertyAddress* address, Boolean* outIsSettable);
OSStatus propertySize(AudioServerPlugInDriverRef driver, AudioObjectID objectID, pid_t clientProcessID,
    const AudioObjectPropertyAddress* address, UInt32 qualifierSize, const void* qualifier, UInt32* outSize);
// dataSize is the capacity of outData; outSize receives the bytes actually written, which may be
// fewer.
OSStatus getProperty(AudioServerPlugInDriverRef driver, AudioObjectID objectID, pid_t clientProcessID,
    const AudioObjectPropertyAddress* address, UInt32 qualifierSize, const void* qualifier, UInt32 dataSize,
    UInt32* outSize, void* outData);
OSStatus setProperty(AudioServerPlugInDriverRef driver, AudioObjectID objectID, pid_t clientProcessID,
    const AudioObjectPropertyAddress* address, UInt32 qualifierSize, const void* qualifier, UInt32 dataSize,
    const void* data);

} // namespace tovaro::driver
