/*
 * Exercises the plug-in's COM-style entry layer: the factory function, which symbols the built
 * library exports, QueryInterface, AddRef and Release, and how every driver entry point refuses a
 * driver reference or device ID that is not its own. Most tests build a PlugInHarness and read the
 * current reference count by calling AddRef and then Release. They then check that refused calls
 * leave that count, the 48000 nominal rate and the stopped IO state unchanged.
 */
#include "support/PlugInHarness.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace tovaro::test;

namespace {
// The only device object ID the device entry points accept; the ID-check test shows that 0, 1, 3,
// 4 and 5 are all refused.
constexpr AudioObjectID kDevice = 2;

// QueryInterface takes the interface ID by value as CFUUIDBytes rather than as a CFUUIDRef, so the
// UUID constants are converted here before each query.
CFUUIDBytes bytesOf(CFUUIDRef uuid)
{
    return CFUUIDGetUUIDBytes(uuid);
}
} // namespace

// The factory hands out the harness's own driver object, with a reference the caller must give
// back, and only for the plug-in type UUID. The driver-interface UUID and a null UUID both get
// nullptr.
TEST(PlugInInterface, FactoryAnswersOnlyThePlugInType)
{
    PlugInHarness harness;
    auto factory = LoadedPlugIn::built().factory();
    void* driver = factory(kCFAllocatorDefault, kAudioServerPlugInTypeUUID);
    EXPECT_EQ(driver, harness.driver());
    // Returns the reference the factory added, so the harness's count is as it was before the
    // call.
    harness.api().Release(driver);

    EXPECT_EQ(factory(kCFAllocatorDefault, kAudioServerPlugInDriverInterfaceUUID), nullptr);
    EXPECT_EQ(factory(kCFAllocatorDefault, nullptr), nullptr);
    // An equal UUID made at run time is the same type.
    CFUUIDRef made = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, bytesOf(kAudioServerPlugInTypeUUID));
    // The factory has to compare UUIDs by value, because this object is a different pointer from
    // the constant.
    driver = factory(kCFAllocatorDefault, made);
    EXPECT_EQ(driver, harness.driver());
    // The release is guarded so that a refused lookup does not drop a reference the test never
    // received.
    if (driver) harness.api().Release(driver);
    CFRelease(made);
}

TEST(PlugInInterface, OnlyTheFactoryIsExported)
{
    // The plain C factory name must resolve through dlsym. The three C++-mangled internal names
    // must not, so the library's globals and helpers stay out of its export table.
    void* handle = LoadedPlugIn::built().handle();
    EXPECT_NE(dlsym(handle, "VendrelVirtualMicCreate"), nullptr);
    for (const char* internal : {"_ZN6tovaro6driver10gInterfaceE", "_ZN6tovaro6driver5gRateE",
             "_ZN6tovaro6driver14queryInterfaceEPv11CFUUIDBytesPS1_"})
        EXPECT_EQ(dlsym(handle, internal), nullptr) << internal;
}

TEST(PlugInInterface, QueryInterfaceAddsAReferenceForKnownInterfaces)
{
    PlugInHarness harness;
    auto& api = harness.api();
    void* driver = harness.driver();
    // AddRef returns the new count, so subtracting one and then releasing reads the harness's
    // count without changing it. For example, if the harness holds 1, AddRef returns 2, held
    // becomes 1 and Release brings the count back to 1.
    const ULONG held = api.AddRef(driver) - 1;
    api.Release(driver);

    // Both known interfaces answer with the driver itself and add one reference. The Release that
    // follows must therefore return exactly held.
    for (CFUUIDRef known : {IUnknownUUID, kAudioServerPlugInDriverInterfaceUUID}) {
        void* out = nullptr;
        EXPECT_EQ(api.QueryInterface(driver, bytesOf(known), &out), S_OK);
        EXPECT_EQ(out, driver);
        EXPECT_EQ(api.Release(driver), held);
    }

    // out is preset to a non-null value, so the next check shows that a refused query clears the
    // out pointer instead of leaving stale data in it.
    void* out = driver;
    EXPECT_EQ(api.QueryInterface(driver, bytesOf(kAudioServerPlugInTypeUUID), &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // A null out pointer is reported as E_POINTER, which is distinct from an unknown interface.
    EXPECT_EQ(api.QueryInterface(driver, bytesOf(IUnknownUUID), nullptr), E_POINTER);
    // An int's address is not the driver, so QueryInterface has to recognise its own object by
    // identity and refuse anything else.
    int foreign = 0;
    EXPECT_EQ(api.QueryInterface(&foreign, bytesOf(IUnknownUUID), &out), E_NOINTERFACE);
    // None of the refusals took a reference.
    EXPECT_EQ(api.AddRef(driver), held + 1);
    api.Release(driver);
}

TEST(PlugInInterface, ReferenceCountStopsAtZero)
{
    PlugInHarness harness;
    auto& api = harness.api();
    void* driver = harness.driver();
    ULONG held = api.AddRef(driver) - 1;
    api.Release(driver);
    // Drop every reference, then one more: the count stays at zero and nothing is freed.
    for (ULONG i = held; i > 0; --i) EXPECT_EQ(api.Release(driver), i - 1);
    // A Release at zero reports 0 instead of wrapping the unsigned count around to its maximum.
    EXPECT_EQ(api.Release(driver), 0u);
    // The property still reads 48000, so the driver's state was not torn down when the count
    // reached zero.
    EXPECT_EQ(harness.nominalRate(), 48000);
    // Rebuilds the count to held. With held at 2, AddRef returns 1 and then 2, so the harness ends
    // with the references it started with.
    for (ULONG i = 1; i <= held; ++i) EXPECT_EQ(api.AddRef(driver), i);

    int foreign = 0;
    // Reference calls on an object that is not the driver report 0 and change nothing.
    EXPECT_EQ(api.AddRef(&foreign), 0u);
    EXPECT_EQ(api.Release(&foreign), 0u);
}

TEST(PlugInInterface, EveryEntryPointRefusesAForeignDriver)
{
    PlugInHarness harness;
    const auto& api = harness.api();
    AudioServerPlugInDriverInterface* table = nullptr;
    // foreign has the shape of a driver reference, a pointer to an interface-table pointer, but it
    // is not the driver and its table is null. Every entry point must therefore reject it by
    // identity.
    AudioServerPlugInDriverRef foreign = &table;
    const auto address = PlugInHarness::address(kAudioDevicePropertyNominalSampleRate);
    Boolean flag = false;
    UInt32 size = 0;
    Float64 rate = 48000, sampleTime = 0;
    UInt64 hostTime = 0, seed = 0;
    AudioObjectID id = 0;
    float frames[4] = {};
    const OSStatus bad = kAudioHardwareBadObjectError;

    EXPECT_EQ(api.Initialize(foreign, harness.host().ref()), bad);
    EXPECT_EQ(api.CreateDevice(foreign, nullptr, nullptr, &id), bad);
    EXPECT_EQ(api.DestroyDevice(foreign, kDevice), bad);
    EXPECT_EQ(api.AddDeviceClient(foreign, kDevice, nullptr), bad);
    EXPECT_EQ(api.RemoveDeviceClient(foreign, kDevice, nullptr), bad);
    EXPECT_EQ(api.PerformDeviceConfigurationChange(foreign, kDevice, 44100, nullptr), bad);
    EXPECT_EQ(api.AbortDeviceConfigurationChange(foreign, kDevice, 44100, nullptr), bad);
    // HasProperty returns a Boolean rather than a status, so its refusal shows up only as false.
    EXPECT_FALSE(api.HasProperty(foreign, kDevice, 0, &address));
    EXPECT_EQ(api.IsPropertySettable(foreign, kDevice, 0, &address, &flag), bad);
    EXPECT_EQ(api.GetPropertyDataSize(foreign, kDevice, 0, &address, 0, nullptr, &size), bad);
    EXPECT_EQ(api.GetPropertyData(foreign, kDevice, 0, &address, 0, nullptr, 8, &size, &rate), bad);
    EXPECT_EQ(api.SetPropertyData(foreign, kDevice, 0, &address, 0, nullptr, 8, &rate), bad);
    EXPECT_EQ(api.StartIO(foreign, kDevice, 1), bad);
    EXPECT_EQ(api.StopIO(foreign, kDevice, 1), bad);
    EXPECT_EQ(api.GetZeroTimeStamp(foreign, kDevice, 1, &sampleTime, &hostTime, &seed), bad);
    EXPECT_EQ(api.WillDoIOOperation(foreign, kDevice, 1, kAudioServerPlugInIOOperationReadInput, &flag, &flag), bad);
    EXPECT_EQ(api.BeginIOOperation(foreign, kDevice, 1, kAudioServerPlugInIOOperationReadInput, 2, nullptr), bad);
    EXPECT_EQ(
        api.DoIOOperation(foreign, kDevice, 3, 1, kAudioServerPlugInIOOperationReadInput, 2, nullptr, frames, nullptr),
        bad);
    EXPECT_EQ(api.EndIOOperation(foreign, kDevice, 1, kAudioServerPlugInIOOperationReadInput, 2, nullptr), bad);
    // None of the refused calls, StartIO included, left the device running.
    EXPECT_FALSE(harness.isRunning());
}

TEST(PlugInInterface, DeviceEntryPointsCheckTheDeviceId)
{
    PlugInHarness harness;
    const auto& api = harness.api();
    auto driver = harness.driver();
    // created is preset to 99 so the check below shows that a refused CreateDevice leaves the out
    // value untouched.
    AudioObjectID created = 99;
    // The device set is fixed, so creating or destroying a device is unsupported. Adding or
    // removing a client and aborting a configuration change on the real device still succeed.
    EXPECT_EQ(api.CreateDevice(driver, nullptr, nullptr, &created), kAudioHardwareUnsupportedOperationError);
    EXPECT_EQ(created, 99u);
    EXPECT_EQ(api.DestroyDevice(driver, kDevice), kAudioHardwareUnsupportedOperationError);
    AudioServerPlugInClientInfo client{7, 1234, true, nullptr};
    EXPECT_EQ(api.AddDeviceClient(driver, kDevice, &client), kAudioHardwareNoError);
    EXPECT_EQ(api.RemoveDeviceClient(driver, kDevice, &client), kAudioHardwareNoError);
    EXPECT_EQ(api.AbortDeviceConfigurationChange(driver, kDevice, 44100, nullptr), kAudioHardwareNoError);

    Float64 sampleTime;
    UInt64 hostTime, seed;
    Boolean flag;
    // The plug-in and stream IDs, 1, 3 and 4, must not pass as devices, and neither may 0 or the
    // unused 5. Each device entry point therefore checks the ID itself.
    for (AudioObjectID other : {0u, 1u, 3u, 4u, 5u}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(api.DestroyDevice(driver, other), kAudioHardwareBadObjectError);
        EXPECT_EQ(api.AddDeviceClient(driver, other, &client), kAudioHardwareBadObjectError);
        EXPECT_EQ(api.RemoveDeviceClient(driver, other, &client), kAudioHardwareBadObjectError);
        EXPECT_EQ(api.PerformDeviceConfigurationChange(driver, other, 44100, nullptr), kAudioHardwareBadObjectError);
        EXPECT_EQ(api.AbortDeviceConfigurationChange(driver, other, 44100, nullptr), kAudioHardwareBadObjectError);
        EXPECT_EQ(api.StartIO(driver, other, 1), kAudioHardwareBadObjectError);
        EXPECT_EQ(api.StopIO(driver, other, 1), kAudioHardwareBadObjectError);
        EXPECT_EQ(api.GetZeroTimeStamp(driver, other, 1, &sampleTime, &hostTime, &seed), kAudioHardwareBadObjectError);
        EXPECT_EQ(api.WillDoIOOperation(driver, other, 1, kAudioServerPlugInIOOperationWriteMix, &flag, &flag),
            kAudioHardwareBadObjectError);
    }
    // The PerformDeviceConfigurationChange calls to 44100 on the wrong IDs changed nothing, and no
    // StartIO took effect.
    EXPECT_EQ(harness.nominalRate(), 48000);
    EXPECT_FALSE(harness.isRunning());
}

TEST(PlugInInterface, InitializeNeedsAHost)
{
    PlugInHarness harness;
    // A null host is refused as an illegal operation rather than being stored.
    EXPECT_EQ(harness.api().Initialize(harness.driver(), nullptr), kAudioHardwareIllegalOperationError);
    // The earlier host stays in place.
    EXPECT_EQ(harness.setNominalRate(44100), kAudioHardwareNoError);
    // Changing the rate goes through one configuration-change request to the harness's host. That
    // this host recorded the request shows it is still the one in use.
    EXPECT_EQ(harness.host().changeRequests().size(), 1u);
}
