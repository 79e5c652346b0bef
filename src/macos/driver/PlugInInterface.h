#pragma once

// The factory, the COM part of the driver interface and the device-management entry points.

#include "macos/driver/PlatformAudio.h"

#if defined(__GNUC__)
#define VENDREL_EXPORT __attribute__((visibility("default")))
#else
#define VENDREL_EXPORT
#endif

// The plug-in's factory, named in the bundle's information list: the driver reference for the
// audio server plug-in type (with a reference added), null for any other type.
extern "C" VENDREL_EXPORT void* VendrelVirtualMicCreate(CFAllocatorRef allocator, CFUUIDRef requestedTypeUUID);

namespace tovaro::driver {

HRESULT queryInterface(void* driver, REFIID uuid, LPVOID* outInterface);
ULONG retainDriver(void* driver);
ULONG releaseDriver(void* driver);
OSStatus createDevice(AudioServerPlugInDriverRef driver, CFDictionaryRef description,
    const AudioServerPlugInClientInfo* clientInfo, AudioObjectID* outDeviceID);
OSStatus destroyDevice(AudioServerPlugInDriverRef driver, AudioObjectID device);
// AddDeviceClient and RemoveDeviceClient: clients need no bookkeeping here.
OSStatus deviceClient(
    AudioServerPlugInDriverRef driver, AudioObjectID device, const AudioServerPlugInClientInfo* clientInfo);

} // namespace tovaro::driver
