// Drives the plug-in's property entry points (and, between them, configuration changes and I/O)
// with arbitrary object ids, addresses, buffer sizes, qualifiers and data. Buffers are sized
// exactly, so the sanitizers catch any write past what the caller offered. Qualifiers of
// pointer size are always real strings, UUIDs or null: the host contract makes them CF objects.
#include "macos/driver/PlatformAudio.h"
#include "macos/driver/PlugInInterface.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The device id the harness expects. requestChange aborts for any other id, and configuration
// changes, I/O cycles and zero time stamps are always aimed at it.
constexpr AudioObjectID kDevice = 2;

// The action from the driver's last change request. Case 3 replays it through
// PerformDeviceConfigurationChange and then clears gHasRequest, so each recorded request is
// performed at most once.
UInt64 gRequestedAction = 0;
bool gHasRequest = false;

// Notification callback. It aborts if the driver reports an object id outside 1...4, an empty list
// or a null address array.
OSStatus propertiesChanged(
    AudioServerPlugInHostRef, AudioObjectID object, UInt32 count, const AudioObjectPropertyAddress* addresses)
{
    if (object < 1 || object > 4 || count == 0 || !addresses) std::abort();
    return kAudioHardwareNoError;
}

// Change-request callback. It only records the action, so the change is performed later from the
// fuzz loop through PerformDeviceConfigurationChange.
OSStatus requestChange(AudioServerPlugInHostRef, AudioObjectID device, UInt64 action, void*)
{
    if (device != kDevice) std::abort();
    gRequestedAction = action;
    gHasRequest = true;
    return kAudioHardwareNoError;
}

// The host table passed to Initialize. Property notifications and change requests reach the
// checking callbacks above, and the three entries between them are null.
const AudioServerPlugInHostInterface kHost = {propertiesChanged, nullptr, nullptr, nullptr, requestChange};

// Selectors the fuzzer offers by name. address() picks from this list half the time, so calls
// often reach property handlers instead of being refused for an unknown selector.
const AudioObjectPropertySelector kSelectors[] = {kAudioObjectPropertyBaseClass, kAudioObjectPropertyClass,
    kAudioObjectPropertyOwner, kAudioObjectPropertyName, kAudioObjectPropertyManufacturer,
    kAudioObjectPropertyOwnedObjects, kAudioObjectPropertyControlList, kAudioObjectPropertyCustomPropertyInfoList,
    kAudioPlugInPropertyDeviceList, kAudioPlugInPropertyTranslateUIDToDevice, kAudioPlugInPropertyResourceBundle,
    kAudioDevicePropertyDeviceUID, kAudioDevicePropertyModelUID, kAudioDevicePropertyTransportType,
    kAudioDevicePropertyRelatedDevices, kAudioDevicePropertyClockDomain, kAudioDevicePropertyDeviceIsAlive,
    kAudioDevicePropertyDeviceIsRunning, kAudioDevicePropertyDeviceCanBeDefaultDevice,
    kAudioDevicePropertyDeviceCanBeDefaultSystemDevice, kAudioDevicePropertyLatency, kAudioDevicePropertyStreams,
    kAudioDevicePropertySafetyOffset, kAudioDevicePropertyNominalSampleRate,
    kAudioDevicePropertyAvailableNominalSampleRates, kAudioDevicePropertyIsHidden,
    kAudioDevicePropertyPreferredChannelsForStereo, kAudioDevicePropertyPreferredChannelLayout,
    kAudioDevicePropertyZeroTimeStampPeriod, kAudioDevicePropertyClockAlgorithm, kAudioDevicePropertyClockIsStable,
    kAudioStreamPropertyIsActive, kAudioStreamPropertyDirection, kAudioStreamPropertyTerminalType,
    kAudioStreamPropertyStartingChannel, kAudioStreamPropertyVirtualFormat, kAudioStreamPropertyAvailableVirtualFormats,
    kAudioStreamPropertyPhysicalFormat, kAudioStreamPropertyAvailablePhysicalFormats};

const AudioObjectPropertyScope kScopes[] = {kAudioObjectPropertyScopeGlobal, kAudioObjectPropertyScopeInput,
    kAudioObjectPropertyScopeOutput, kAudioObjectPropertyScopePlayThrough, kAudioObjectPropertyScopeWildcard};

// The I/O operations case 6 chooses among for DoIOOperation.
const UInt32 kOperations[] = {kAudioServerPlugInIOOperationWriteMix, kAudioServerPlugInIOOperationReadInput,
    kAudioServerPlugInIOOperationCycle, kAudioServerPlugInIOOperationMixOutput};

// Selectors whose value case 2 treats as a CFStringRef owned by the caller. It checks the type of
// such a value and releases it.
bool returnsString(AudioObjectPropertySelector selector)
{
    return selector == kAudioObjectPropertyName || selector == kAudioObjectPropertyManufacturer
        || selector == kAudioDevicePropertyDeviceUID || selector == kAudioDevicePropertyModelUID
        || selector == kAudioPlugInPropertyResourceBundle;
}

void check(bool condition)
{
    if (!condition) std::abort();
}

// Draws the object and address for one step from the shared provider, so the order of these calls
// fixes how the input bytes are read.
struct Input {
    FuzzedDataProvider& data;

    AudioObjectID object()
    {
        // Half the time the id is in 0...6, which covers small ids on both sides of the objects
        // the callbacks accept. Otherwise it is any 32-bit value.
        return data.ConsumeBool() ? data.ConsumeIntegralInRange<AudioObjectID>(0, 6) : data.ConsumeIntegral<UInt32>();
    }
    AudioObjectPropertyAddress address()
    {
        AudioObjectPropertyAddress a{};
        a.mSelector = data.ConsumeBool() ? data.PickValueInArray(kSelectors) : data.ConsumeIntegral<UInt32>();
        a.mScope = data.ConsumeBool() ? data.PickValueInArray(kScopes) : data.ConsumeIntegral<UInt32>();
        // About one draw in five yields an arbitrary element; the rest use element 0.
        a.mElement = data.ConsumeIntegralInRange<UInt32>(0, 4) == 0 ? data.ConsumeIntegral<UInt32>() : 0;
        return a;
    }
};

// A qualifier as a host could pass it: none, a CF reference, or bytes of another size.
struct Qualifier {
    std::vector<unsigned char> bytes;
    CFTypeRef owned = nullptr;

    explicit Qualifier(FuzzedDataProvider& data)
    {
        switch (data.ConsumeIntegralInRange(0, 5)) {
        case 0:
            break;
        case 1:
            owned = CFStringCreateWithCString(nullptr, "com.vendrel.audio.virtual-mic.device", kCFStringEncodingUTF8);
            break;
        case 2:
            owned
                = CFStringCreateWithCString(nullptr, data.ConsumeRandomLengthString(64).c_str(), kCFStringEncodingUTF8);
            break;
        case 3:
            owned = CFUUIDCreateFromUUIDBytes(nullptr, CFUUIDGetUUIDBytes(kAudioServerPlugInTypeUUID));
            break;
        case 4:
            bytes.assign(sizeof(CFTypeRef), 0); // a null reference
            break;
        default: {
            size_t size = data.ConsumeIntegralInRange<size_t>(0, 16);
            // A raw byte qualifier of exactly pointer size would be read as a CF reference.
            // Turning size 8 into 7 keeps every pointer-sized qualifier a real CF object or null.
            if (size == sizeof(CFTypeRef)) size = 7;
            bytes = data.ConsumeBytes<unsigned char>(size);
            break;
        }
        }
        // The qualifier's bytes become the reference value itself, as a host passes it. The
        // Qualifier keeps ownership and releases the object in its destructor after the call.
        if (owned) {
            bytes.resize(sizeof owned);
            std::memcpy(bytes.data(), &owned, sizeof owned);
        }
    }
    ~Qualifier()
    {
        if (owned) CFRelease(owned);
    }
    UInt32 size() const { return static_cast<UInt32>(bytes.size()); }
    // An empty qualifier is passed as a null pointer with size 0.
    const void* pointer() const { return bytes.empty() ? nullptr : bytes.data(); }
};

// Creates the driver through the factory with the plug-in type UUID and initializes it with kHost.
// A failure of either step aborts the run.
AudioServerPlugInDriverRef openDriver()
{
    auto driver = static_cast<AudioServerPlugInDriverRef>(
        VendrelVirtualMicCreate(kCFAllocatorDefault, kAudioServerPlugInTypeUUID));
    check(driver != nullptr);
    check((*driver)->Initialize(driver, &kHost) == kAudioHardwareNoError);
    return driver;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // The driver is opened once per process and shared by all inputs. Configuration, running I/O
    // and a pending request carry over from one input to the next.
    static AudioServerPlugInDriverRef driver = openDriver();
    const AudioServerPlugInDriverInterface& api = **driver;
    FuzzedDataProvider data(bytes, size);
    Input in{data};

    // At most 64 calls per input, and fewer once the provider has no bytes left.
    for (int step = 0; step < 64 && data.remaining_bytes() > 0; ++step) {
        const AudioObjectID object = in.object();
        const AudioObjectPropertyAddress address = in.address();
        // About one call in 31 passes a null address.
        const AudioObjectPropertyAddress* addressOrNull = data.ConsumeIntegralInRange(0, 30) == 0 ? nullptr : &address;
        switch (data.ConsumeIntegralInRange(0, 7)) {
        case 0: {
            const bool has = api.HasProperty(driver, object, 0, addressOrNull);
            UInt32 valueSize = 0;
            const OSStatus status = api.GetPropertyDataSize(driver, object, 0, addressOrNull, 0, nullptr, &valueSize);
            // HasProperty must agree with whether GetPropertyDataSize succeeds. A property that
            // exists must report a size of at most 224 bytes.
            check(has == (status == kAudioHardwareNoError));
            if (has) check(valueSize <= 224);
            break;
        }
        case 1: {
            Boolean settable = false;
            api.IsPropertySettable(driver, object, 0, addressOrNull, &settable);
            break;
        }
        case 2: {
            Qualifier qualifier(data);
            const UInt32 bufferSize = data.ConsumeIntegralInRange<UInt32>(0, 300);
            std::vector<unsigned char> buffer(bufferSize);
            // Starts as all ones, so a success that never writes outSize fails the check against
            // bufferSize below.
            UInt32 outSize = 0xFFFFFFFF;
            const OSStatus status = api.GetPropertyData(driver, object, 0, addressOrNull, qualifier.size(),
                qualifier.pointer(), bufferSize, &outSize, buffer.empty() ? nullptr : buffer.data());
            if (status != kAudioHardwareNoError) break;
            check(outSize <= bufferSize);
            if (returnsString(address.mSelector) && outSize == sizeof(CFStringRef)) {
                CFStringRef string;
                std::memcpy(&string, buffer.data(), sizeof string);
                check(string && CFGetTypeID(string) == CFStringGetTypeID());
                CFRelease(string);
            }
            break;
        }
        case 3: {
            Qualifier qualifier(data);
            std::vector<unsigned char> value = data.ConsumeBytes<unsigned char>(data.ConsumeIntegralInRange(0, 64));
            api.SetPropertyData(driver, object, 0, addressOrNull, qualifier.size(), qualifier.pointer(),
                static_cast<UInt32>(value.size()), value.empty() ? nullptr : value.data());
            // When a set made the driver request a change, half the time that change is performed
            // with the recorded action, and it must succeed.
            if (gHasRequest && data.ConsumeBool()) {
                check(api.PerformDeviceConfigurationChange(driver, kDevice, gRequestedAction, nullptr)
                    == kAudioHardwareNoError);
                gHasRequest = false;
            }
            break;
        }
        case 4:
            // An arbitrary object and action. The status is ignored because refusals are expected
            // here.
            api.PerformDeviceConfigurationChange(driver, object, data.ConsumeIntegral<UInt64>(), nullptr);
            break;
        case 5:
            if (data.ConsumeBool())
                api.StartIO(driver, object, 1);
            else
                api.StopIO(driver, object, 1);
            break;
        case 6: {
            const UInt32 frames = data.ConsumeIntegralInRange<UInt32>(0, 20000);
            // Two floats per frame, all 0.25. For example, 20000 frames give 40000 samples.
            std::vector<Float32> buffer(frames * 2, 0.25f);
            AudioServerPlugInIOCycleInfo cycle{};
            // The input sample time is 0, 512, 1024 or 1536.
            cycle.mInputTime.mSampleTime = data.ConsumeIntegralInRange(0, 3) * 512.0;
            const AudioObjectID stream = data.ConsumeIntegralInRange<AudioObjectID>(2, 5);
            api.DoIOOperation(driver, kDevice, stream, 1, data.PickValueInArray(kOperations), frames,
                data.ConsumeBool() ? &cycle : nullptr, buffer.empty() ? nullptr : buffer.data(), nullptr);
            break;
        }
        default: {
            Float64 sampleTime;
            UInt64 hostTime, seed;
            // The zero time stamp's sample time is checked only when the call succeeds, since the
            // outputs are uninitialized otherwise.
            if (api.GetZeroTimeStamp(driver, kDevice, 1, &sampleTime, &hostTime, &seed) == kAudioHardwareNoError)
                check(sampleTime >= 0);
            break;
        }
        }
    }
    return 0;
}
