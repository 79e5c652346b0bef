// The cost of one audio cycle of the loopback plug-in: a 512-frame WriteMix on the output stream
// and a 512-frame ReadInput on the input stream, through the driver interface as the audio
// server calls it. Links the driver's static core, not the application.
#include "macos/driver/PlatformAudio.h"
#include "macos/driver/PlugInInterface.h"

#include <benchmark/benchmark.h>

#include <tuple>
#include <vector>

namespace {

// Object IDs for the device and its input and output streams. Every call below passes them as the
// device and stream arguments.
constexpr AudioObjectID kDevice = 2;
constexpr AudioObjectID kInput = 3;
constexpr AudioObjectID kOutput = 4;
// Frames per IO cycle. Each buffer holds two samples per frame, so it is kFrames * 2 floats.
constexpr UInt32 kFrames = 512;

// Host callback for property changes. It reports success and does nothing else, so notifications
// from the driver end here.
OSStatus ignoreChanges(AudioServerPlugInHostRef, AudioObjectID, UInt32, const AudioObjectPropertyAddress*)
{
    return kAudioHardwareNoError;
}

// Only the property-change slot is filled; the other host callbacks are left null.
const AudioServerPlugInHostInterface kHost = {ignoreChanges, nullptr, nullptr, nullptr, nullptr};

// Holds one driver reference with IO started for client 1. The destructor stops IO and releases
// the reference, so each benchmark's driver lives until that benchmark returns.
struct Driver {
    AudioServerPlugInDriverRef ref;
    const AudioServerPlugInDriverInterface& api;

    static Driver open()
    {
        // Initialize and then StartIO run before any IO operation call, in the order the server
        // uses.
        auto ref = static_cast<AudioServerPlugInDriverRef>(
            VendrelVirtualMicCreate(kCFAllocatorDefault, kAudioServerPlugInTypeUUID));
        (*ref)->Initialize(ref, &kHost);
        (*ref)->StartIO(ref, kDevice, 1);
        // api is bound to the interface table the reference points at, so api.X and (*ref)->X
        // reach the same functions.
        return {ref, **ref};
    }
    ~Driver()
    {
        // Balances the StartIO in open, with the same client ID.
        api.StopIO(ref, kDevice, 1);
        api.Release(ref);
    }
};

// A sawtooth repeating every 97 samples. For example, i = 0 gives -0.5 and i = 96 gives 96/97 -
// 0.5 ≈ 0.49. It has enough samples for one stereo cycle.
std::vector<Float32> testSignal()
{
    std::vector<Float32> samples(kFrames * 2);
    for (UInt32 i = 0; i < samples.size(); ++i) samples[i] = static_cast<Float32>(i % 97) / 97.0f - 0.5f;
    return samples;
}

// DoIOOperation only: the engine's cost per cycle.
void BM_WriteMixAndReadInput512(benchmark::State& state)
{
    Driver driver = Driver::open();
    std::vector<Float32> output = testSignal();
    std::vector<Float32> input(kFrames * 2);
    AudioServerPlugInIOCycleInfo cycle{};
    for (auto _ : state) {
        // The counter and the sample time advance by one cycle per iteration, so each call is
        // presented as the next cycle.
        ++cycle.mIOCycleCounter;
        cycle.mInputTime.mSampleTime += kFrames;
        driver.api.DoIOOperation(driver.ref, kDevice, kOutput, 1, kAudioServerPlugInIOOperationWriteMix, kFrames,
            &cycle, output.data(), nullptr);
        driver.api.DoIOOperation(driver.ref, kDevice, kInput, 1, kAudioServerPlugInIOOperationReadInput, kFrames,
            &cycle, input.data(), nullptr);
        benchmark::DoNotOptimize(input.data());
        benchmark::ClobberMemory();
    }
    // Items are frames: 512 per iteration, each written and then read.
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_WriteMixAndReadInput512);

// The whole sequence the server runs per cycle: the zero timestamp, and for each operation
// WillDo, Begin, Do and End.
void BM_FullServerCycle512(benchmark::State& state)
{
    Driver driver = Driver::open();
    std::vector<Float32> output = testSignal();
    std::vector<Float32> input(kFrames * 2);
    AudioServerPlugInIOCycleInfo cycle{};
    // Filled by the driver. The values only serve to keep the calls from being optimized away.
    Float64 sampleTime;
    UInt64 hostTime, seed;
    Boolean willDo, inPlace;
    const auto& api = driver.api;
    for (auto _ : state) {
        ++cycle.mIOCycleCounter;
        cycle.mInputTime.mSampleTime += kFrames;
        api.GetZeroTimeStamp(driver.ref, kDevice, 1, &sampleTime, &hostTime, &seed);
        // Output comes before input in every cycle, the order of this list. Each operation goes
        // through WillDo, Begin, Do and End.
        for (auto [stream, operation, buffer] :
            {std::tuple{kOutput, kAudioServerPlugInIOOperationWriteMix, output.data()},
                std::tuple{kInput, kAudioServerPlugInIOOperationReadInput, input.data()}}) {
            // willDo and inPlace are not consulted; every operation runs regardless of them.
            api.WillDoIOOperation(driver.ref, kDevice, 1, operation, &willDo, &inPlace);
            api.BeginIOOperation(driver.ref, kDevice, 1, operation, kFrames, &cycle);
            api.DoIOOperation(driver.ref, kDevice, stream, 1, operation, kFrames, &cycle, buffer, nullptr);
            api.EndIOOperation(driver.ref, kDevice, 1, operation, kFrames, &cycle);
        }
        benchmark::DoNotOptimize(input.data());
        benchmark::DoNotOptimize(sampleTime);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_FullServerCycle512);

// No items counter is set here, so only the time per call is reported.
void BM_GetZeroTimeStamp(benchmark::State& state)
{
    Driver driver = Driver::open();
    Float64 sampleTime;
    UInt64 hostTime, seed;
    for (auto _ : state) {
        driver.api.GetZeroTimeStamp(driver.ref, kDevice, 1, &sampleTime, &hostTime, &seed);
        benchmark::DoNotOptimize(hostTime);
    }
}
BENCHMARK(BM_GetZeroTimeStamp);

} // namespace
