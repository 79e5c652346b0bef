#pragma once

#include <atomic>
#include <chrono>

namespace tovaro {

// A monotonic time source in seconds. Programs use SteadyClock; tests use ManualClock, which
// only moves when told, so timing behaviour is checked in virtual time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

class SteadyClock final : public Clock {
public:
    double now() const override
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

// Thread-safe: readers on other threads see the time the owner last set.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0) : current_(start) {}
    double now() const override { return current_.load(std::memory_order_acquire); }
    void set(double seconds) { current_.store(seconds, std::memory_order_release); }
    void advance(double seconds) { set(now() + seconds); }

private:
    std::atomic<double> current_;
};

} // namespace tovaro
