// Counts every allocation of the process (replaced global operator new, and on glibc the
// malloc family) to show that the audio I/O path allocates nothing. The sanitizers bring their
// own allocators, so under them the counting is off and the test is skipped.
#include "support/PlugInHarness.h"
#include "support/TestSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// Set when clang's __has_feature reports a sanitizer; GCC's own macros are checked just below.
#define VENDREL_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VENDREL_SANITIZED 1
#endif

using namespace tovaro::test;

namespace {
// Counters for operator new calls and malloc-family calls. The test reads them only as totals, so
// relaxed increments are enough.
std::atomic<long> gNewCalls{0};
std::atomic<long> gMallocCalls{0};
} // namespace

#if !defined(VENDREL_SANITIZED)

#if defined(__GLIBC__)
extern "C" {
// glibc's underlying allocators, called directly so that the replaced malloc below neither counts
// these calls nor calls itself.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
}
#endif

namespace {
// Allocates without being counted as a malloc call.
void* rawAllocate(std::size_t size)
{
#if defined(__GLIBC__)
    // A zero-byte request is raised to 1, so a successful allocation never returns null, which
    // counted() would take as failure.
    return __libc_malloc(size ? size : 1);
#else
    return std::malloc(size ? size : 1);
#endif
}

void* counted(std::size_t size)
{
    gNewCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* p = rawAllocate(size)) return p;
    throw std::bad_alloc();
}
void* countedAligned(std::size_t size, std::align_val_t alignment)
{
    gNewCalls.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded up:
    // 20 bytes at alignment 16 becomes (20+15)/16*16 = 32.
    if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
    return counted(size);
}
void* operator new[](std::size_t size)
{
    return counted(size);
}
// The nothrow forms count in the same way but return null instead of throwing when allocation
// fails.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    gNewCalls.fetch_add(1, std::memory_order_relaxed);
    return rawAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    gNewCalls.fetch_add(1, std::memory_order_relaxed);
    return rawAllocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return countedAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return countedAligned(size, alignment);
}
// Every delete form calls free, because each allocation above comes from the malloc family or from
// aligned_alloc.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

#if defined(__GLIBC__)
extern "C" {
// On glibc the malloc family itself is replaced, so allocations that bypass operator new are
// counted too. Each function forwards to its __libc_ counterpart.
void* malloc(std::size_t size)
{
    gMallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    gMallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size)
{
    gMallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
}
// Marks that malloc calls are counted, so the test below also checks the malloc counter.
#define VENDREL_COUNTS_MALLOC 1
#endif

#endif

namespace {

// Sum of both counters. It is maybe_unused because under a sanitizer no test calls it.
[[maybe_unused]] long allocations()
{
    return gNewCalls.load() + gMallocCalls.load();
}

constexpr AudioObjectID kDevice = 2;

// Runs one I/O operation as the host does: WillDo, Begin, Do and End in that order, all on the
// device with client ID 1, each expected to succeed.
struct Cycle {
    const AudioServerPlugInDriverInterface& api;
    AudioServerPlugInDriverRef driver;

    void run(AudioObjectID stream, UInt32 operation, UInt32 frames, const AudioServerPlugInIOCycleInfo* info,
        Float32* buffer)
    {
        Boolean willDo = false, inPlace = false;
        EXPECT_EQ(api.WillDoIOOperation(driver, kDevice, 1, operation, &willDo, &inPlace), kAudioHardwareNoError);
        EXPECT_EQ(api.BeginIOOperation(driver, kDevice, 1, operation, frames, info), kAudioHardwareNoError);
        EXPECT_EQ(api.DoIOOperation(driver, kDevice, stream, 1, operation, frames, info, buffer, nullptr),
            kAudioHardwareNoError);
        EXPECT_EQ(api.EndIOOperation(driver, kDevice, 1, operation, frames, info), kAudioHardwareNoError);
    }
};

} // namespace

TEST(DriverAllocations, TheCounterSeesAllocations)
{
#if defined(VENDREL_SANITIZED)
    GTEST_SKIP() << "the sanitizer's allocator replaces the counting one";
#else
    const long before = allocations();
    // One new followed by one delete must raise the total by exactly one, which shows that deletes
    // are not counted.
    void* p = ::operator new(16);
    ::operator delete(p);
    EXPECT_EQ(allocations() - before, 1);
#if defined(VENDREL_COUNTS_MALLOC)
    // Calling through a volatile function pointer keeps the compiler from removing the malloc and
    // free pair.
    void* (*volatile allocate)(std::size_t) = &malloc;
    void* q = allocate(16);
    std::free(q);
    EXPECT_EQ(allocations() - before, 2);
#endif
#endif
}

TEST(DriverAllocations, NoneForIOCyclesOrZeroTimeStamps)
{
#if defined(VENDREL_SANITIZED)
    GTEST_SKIP() << "the sanitizer's allocator replaces the counting one";
#else
    PlugInHarness harness;
    ASSERT_EQ(harness.startIO(), kAudioHardwareNoError);
    Cycle cycle{harness.api(), harness.driver()};
    // All buffers are sized for the largest cycle before counting starts; the input holds 20000
    // stereo frames.
    std::vector<Float32> output = signal(0, 20000);
    std::vector<Float32> input(20000 * 2);
    AudioServerPlugInIOCycleInfo info{};
    Float64 sampleTime = 0;
    UInt64 hostTime = 0, seed = 0;

    // Counting starts after all setup, so any allocation seen comes from the calls in the loop.
    const long before = allocations();
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(harness.api().GetZeroTimeStamp(harness.driver(), kDevice, 1, &sampleTime, &hostTime, &seed),
            kAudioHardwareNoError);
        info.mIOCycleCounter = static_cast<UInt64>(i);
        info.mInputTime.mSampleTime = 512.0 * i;
        // Cycles 7, 57, 107 and 157 ask for 20000 frames, so the oversized path runs four times in
        // 200 cycles.
        const UInt32 frames = i % 50 == 7 ? 20000 : 512; // now and then an oversized cycle
        cycle.run(4, kAudioServerPlugInIOOperationWriteMix, frames, &info, output.data());
        cycle.run(3, kAudioServerPlugInIOOperationReadInput, frames, &info, input.data());
        cycle.run(3, kAudioServerPlugInIOOperationReadInput, frames, &info, input.data()); // from the cache
        // A null cycle info is exercised as well, and that path must not allocate either.
        cycle.run(3, kAudioServerPlugInIOOperationReadInput, frames, nullptr, input.data());
    }
    EXPECT_EQ(allocations() - before, 0);
#endif
}
