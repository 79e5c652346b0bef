/*
 * Hands the host the driver's single static function table and answers the COM-style identity
 * calls made on it. The factory checks the requested type, adds a reference and returns
 * driverReference(). queryInterface does the same for the two interface identifiers it accepts.
 * Reference counting works on the shared atomic gReferences and frees nothing. Device creation and
 * destruction are refused, and adding or removing a client is accepted only for kDeviceID and
 * records nothing.
 */
#include "macos/driver/PlugInInterface.h"

#include "macos/driver/Configuration.h"
#include "macos/driver/DriverState.h"
#include "macos/driver/IOEntryPoints.h"
#include "macos/driver/ObjectModel.h"
#include "macos/driver/PropertyAccess.h"

#include <cstdint>
#include <cstring>

namespace tovaro::driver {

// Entries follow the host interface's slot order. deviceClient fills both the add-client and
// remove-client slots, and ioBoundary fills both the begin-I/O and end-I/O slots, so moving any
// entry would make the host call the wrong function for that slot.
AudioServerPlugInDriverInterface gInterface = {
    nullptr,
    queryInterface,
    retainDriver,
    releaseDriver,
    initialize,
    createDevice,
    destroyDevice,
    deviceClient,
    deviceClient,
    performChange,
    abortChange,
    hasProperty,
    isSettable,
    propertySize,
    getProperty,
    setProperty,
    startIO,
    stopIO,
    zeroTimeStamp,
    willDoIO,
    ioBoundary,
    doIO,
    ioBoundary,
};

// AudioServerPlugInDriverRef is a pointer to a pointer to the table, and this variable supplies
// the middle pointer.
AudioServerPlugInDriverInterface* gInterfacePointer = &gInterface;

namespace {
bool sameUUID(const CFUUIDBytes& a, CFUUIDRef b)
{
    const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(b);
    // Compares the caller's raw identifier bytes with the bytes taken from the CFUUID constant.
    return std::memcmp(&a, &bytes, sizeof bytes) == 0;
}
} // namespace

HRESULT queryInterface(void* driver, REFIID uuid, LPVOID* outInterface)
{
    // The out pointer is cleared before the other checks, so every later failure leaves the caller
    // holding null.
    if (!outInterface) return E_POINTER;
    *outInterface = nullptr;
    if (!isDriver(driver)) return E_NOINTERFACE;
    // IUnknown and the driver interface both yield the same table; any other identifier is
    // refused.
    if (!sameUUID(uuid, IUnknownUUID) && !sameUUID(uuid, kAudioServerPlugInDriverInterfaceUUID)) return E_NOINTERFACE;
    // A successful query counts as a new reference, which the caller balances with a later
    // release.
    retainDriver(driver);
    *outInterface = driverReference();
    return S_OK;
}

ULONG retainDriver(void* driver)
{
    if (!isDriver(driver)) return 0;
    UInt32 count = gReferences.load(std::memory_order_relaxed);
    do {
        // Saturates at UINT32_MAX instead of wrapping to zero. On failure compare_exchange_weak
        // reloads count, and it may also fail spuriously, so the loop retries with the fresh
        // value.
        if (count == UINT32_MAX) return count;
    } while (!gReferences.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel));
    // Returns the count this call produced, e.g. 1 becomes 2 and 2 is returned.
    return count + 1;
}

ULONG releaseDriver(void* driver)
{
    if (!isDriver(driver)) return 0;
    UInt32 count = gReferences.load(std::memory_order_relaxed);
    do {
        // An unbalanced release leaves the count at zero and returns 0 instead of wrapping to
        // UINT32_MAX.
        if (count == 0) return 0;
    } while (!gReferences.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel));
    // The driver object is static: the last release frees nothing.
    return count - 1;
}

OSStatus createDevice(
    AudioServerPlugInDriverRef driver, CFDictionaryRef, const AudioServerPlugInClientInfo*, AudioObjectID*)
{
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    // The device set is fixed, so a valid driver reference still gets unsupported operation.
    return kAudioHardwareUnsupportedOperationError;
}

OSStatus destroyDevice(AudioServerPlugInDriverRef driver, AudioObjectID device)
{
    // Only kDeviceID can be named; even that one is never destroyed.
    if (!isDriver(driver) || device != kDeviceID) return kAudioHardwareBadObjectError;
    return kAudioHardwareUnsupportedOperationError;
}

OSStatus deviceClient(AudioServerPlugInDriverRef driver, AudioObjectID device, const AudioServerPlugInClientInfo*)
{
    if (!isDriver(driver) || device != kDeviceID) return kAudioHardwareBadObjectError;
    return kAudioHardwareNoError;
}

} // namespace tovaro::driver

extern "C" void* VendrelVirtualMicCreate(CFAllocatorRef, CFUUIDRef requestedTypeUUID)
{
    using namespace tovaro::driver;
    // A null type, or any type other than the audio server plug-in type, returns null and takes no
    // reference.
    if (!requestedTypeUUID || !CFEqual(requestedTypeUUID, kAudioServerPlugInTypeUUID)) return nullptr;
    // The returned reference carries one count, which the host balances with Release.
    retainDriver(driverReference());
    return driverReference();
}
