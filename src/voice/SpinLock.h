#pragma once

#include <atomic>
#include <thread>

namespace tovaro {

// A small unfair lock for the audio ring buffer, the one lock the audio I/O thread may take.
//
// Why not std::mutex: a contended mutex parks the real-time thread in the kernel and wakes it
// only when the holder gets scheduled again. Every critical section under this lock is a bounded
// copy of floats (at most one ring's worth), so a waiter spins briefly instead; after a few
// hundred spins it yields, so a holder preempted on the same core still gets to finish. Neither
// side allocates or blocks while holding it. Unfair: the next owner is whoever wins the exchange.
class SpinLock {
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void lock() noexcept
    {
        int spins = 0;
        while (locked_.exchange(true, std::memory_order_acquire)) {
            while (locked_.load(std::memory_order_relaxed)) {
                if (++spins < spinsBeforeYield) {
                    relax();
                } else {
                    std::this_thread::yield();
                }
            }
        }
    }
    bool try_lock() noexcept
    {
        return !locked_.load(std::memory_order_relaxed) && !locked_.exchange(true, std::memory_order_acquire);
    }
    void unlock() noexcept { locked_.store(false, std::memory_order_release); }

private:
    static constexpr int spinsBeforeYield = 256;

    static void relax() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }

    std::atomic<bool> locked_{false};
};

} // namespace tovaro
