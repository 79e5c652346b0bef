#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace tovaro {

// One connection of this application to the sound server over libpulse (PulseAudio, or
// PipeWire's pulse server): the threaded main loop and the context, each owned here. When the
// server goes away the connection tells its listeners, and connects again by itself every
// `retrySeconds` until the server answers.
//
// Threads: the loop thread runs every libpulse callback, with the loop lock held; the listeners
// are called there. Any other thread takes the lock (Lock) before it touches the context or
// anything a listener guards with it; it must never hold it while waiting on the main queue.
// start(), the destructor and waitFor() are for threads other than the loop thread.
class PulseConnection {
public:
    struct Options {
        // The server address as libpulse takes it (`unix:/path/native`); empty: the default
        // server of the session (PULSE_SERVER, client.conf, the user's runtime folder).
        std::string server;
        std::string clientName = "Tovaro";
        double retrySeconds = 0.5;
    };

    // Called on the loop thread, with the loop locked.
    class Listener {
    public:
        virtual ~Listener() = default;
        // The context is ready (again): subscriptions and lists start here.
        virtual void connectionReady(pa_context* context) = 0;
        // The context failed or the server went away; every stream of it is dead.
        virtual void connectionLost() = 0;
    };

    // Holds the loop lock for its scope.
    class Lock {
    public:
        explicit Lock(const PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* loop_;
    };

    explicit PulseConnection(Options options);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Starts the loop thread and the first connection; true when the context became ready
    // within `timeoutSeconds`. Either way the connection keeps trying in the background.
    bool start(double timeoutSeconds);
    bool isConnected() const { return connected_.load(std::memory_order_acquire); }

    // With the loop locked: the ready context, or null.
    pa_context* context() const;
    pa_threaded_mainloop* loop() const { return loop_; }
    // Listeners are added and removed with the loop locked (or before start()).
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // With the loop locked, not on the loop thread: waits until `done` says so or the time is
    // up; true when done. Every callback of the connection wakes the waiter to ask again.
    bool waitFor(const std::function<bool()>& done, double timeoutSeconds);
    // Wakes waitFor() callers (loop thread, loop locked).
    void wake();
    // With the loop locked, not on the loop thread: waits for the operation (and unrefs it);
    // true when it completed within the time. A null operation is a failed one.
    bool complete(pa_operation* operation, double timeoutSeconds);

private:
    static void contextStateChanged(pa_context* context, void* self);
    static void retryTimerFired(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self);
    void connect(); // loop locked
    void scheduleRetry(); // loop locked
    void dropContext(); // loop locked

    const Options options_;
    pa_threaded_mainloop* loop_ = nullptr; // owned
    pa_context* context_ = nullptr; // owned; guarded by the loop lock
    pa_time_event* retry_ = nullptr; // guarded by the loop lock
    std::vector<Listener*> listeners_; // guarded by the loop lock
    std::atomic<bool> connected_{false};
    bool started_ = false;
    bool stopping_ = false; // guarded by the loop lock
};

} // namespace tovaro
