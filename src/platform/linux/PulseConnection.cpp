/*
 * Keeps one libpulse context alive on a threaded main loop. start() runs the loop thread and makes
 * the first context. After that, each failure or termination of the context arms a single retry
 * timer that drops the context and makes a new one. The context's state callback tells listeners
 * when a context becomes ready or when a ready one is lost. It also signals the loop, so that
 * waitFor() callers check their condition again; those callers sleep under the loop lock until the
 * condition holds or a deadline timer fires.
 */
#include "platform/linux/PulseConnection.h"

#include <algorithm>
#include <cmath>

namespace tovaro {

namespace {

pa_usec_t microseconds(double seconds)
{
    // Rounds up and clamps negatives to zero: 0.5 s gives 500000 µs, 1.5e-6 s gives 2 µs, and -1 s
    // gives 0.
    return pa_usec_t(std::max(0.0, std::ceil(seconds * 1e6)));
}

// Shared by waitFor() and its timer callback; it lives on the waiter's stack, so the timer is
// freed before waitFor() returns.
struct Deadline {
    pa_threaded_mainloop* loop;
    bool expired = false;
};

} // namespace

PulseConnection::Lock::Lock(const PulseConnection& connection)
    : loop_(connection.loop_)
{
    pa_threaded_mainloop_lock(loop_);
}

PulseConnection::Lock::~Lock()
{
    pa_threaded_mainloop_unlock(loop_);
}

PulseConnection::PulseConnection(Options options)
    : options_(std::move(options))
    , loop_(pa_threaded_mainloop_new())
{
}

PulseConnection::~PulseConnection()
{
    if (!loop_) return;
    if (started_) {
        {
            Lock lock(*this);
            // Set under the lock, so from here on scheduleRetry() arms nothing and a retry timer
            // that fires returns at once.
            stopping_ = true;
            if (retry_) {
                pa_threaded_mainloop_get_api(loop_)->time_free(retry_);
                retry_ = nullptr;
            }
            dropContext();
        }
        pa_threaded_mainloop_stop(loop_);
    }
    pa_threaded_mainloop_free(loop_);
}

bool PulseConnection::start(double timeoutSeconds)
{
    if (!loop_ || started_) return isConnected();
    if (pa_threaded_mainloop_start(loop_) < 0) return false;
    started_ = true;
    Lock lock(*this);
    connect();
    // waitFor() releases the lock while it sleeps, so the loop thread can run the connection; a
    // false result leaves the retries going.
    return waitFor([this] { return isConnected(); }, timeoutSeconds);
}

pa_context* PulseConnection::context() const
{
    // Null in every state but READY, so callers never issue requests on a context that is still
    // connecting or has already failed.
    return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY ? context_ : nullptr;
}

void PulseConnection::addListener(Listener* listener)
{
    listeners_.push_back(listener);
}

void PulseConnection::removeListener(Listener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void PulseConnection::connect()
{
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, options_.clientName.c_str());
    context_
        = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), options_.clientName.c_str(), properties);
    pa_proplist_free(properties);
    if (!context_) {
        scheduleRetry();
        return;
    }
    pa_context_set_state_callback(context_, &PulseConnection::contextStateChanged, this);
    // Never start a server: the one the session runs, or the one given, or none.
    const char* server = options_.server.empty() ? nullptr : options_.server.c_str();
    if (pa_context_connect(context_, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        dropContext();
        scheduleRetry();
    }
}

void PulseConnection::dropContext()
{
    if (!context_) return;
    // The callback is cleared first, so disconnecting does not call contextStateChanged and arm
    // another retry.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

void PulseConnection::scheduleRetry()
{
    // At most one retry timer is pending at a time, and none once the destructor has begun.
    if (stopping_ || retry_) return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    struct timeval when;
    pa_gettimeofday(&when);
    pa_timeval_add(&when, microseconds(options_.retrySeconds));
    retry_ = api->time_new(api, &when, &PulseConnection::retryTimerFired, this);
}

void PulseConnection::retryTimerFired(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    // The one-shot event is freed and forgotten before reconnecting, so a failure of the new
    // context can arm a fresh retry.
    api->time_free(event);
    connection->retry_ = nullptr;
    if (connection->stopping_) return;
    connection->dropContext();
    connection->connect();
}

void PulseConnection::contextStateChanged(pa_context* context, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        connection->connected_.store(true, std::memory_order_release);
        // A copy: a listener may add or remove listeners.
        const auto listeners = connection->listeners_;
        for (Listener* listener : listeners) listener->connectionReady(context);
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        // Only a context that had been ready reports a loss; a failed first attempt or retry just
        // arms the next retry.
        const bool wasConnected = connection->connected_.exchange(false, std::memory_order_acq_rel);
        if (wasConnected) {
            const auto listeners = connection->listeners_;
            for (Listener* listener : listeners) listener->connectionLost();
        }
        // The context is not freed inside its own callback: the retry does that.
        connection->scheduleRetry();
        break;
    }
    default:
        break;
    }
    connection->wake();
}

void PulseConnection::wake()
{
    pa_threaded_mainloop_signal(loop_, 0);
}

bool PulseConnection::waitFor(const std::function<bool()>& done, double timeoutSeconds)
{
    if (done()) return true;
    // Without a running loop nothing would signal. Waiting on the loop thread itself would block
    // the thread that must signal. Both cases therefore return false at once.
    if (!started_ || pa_threaded_mainloop_in_thread(loop_)) return false;
    Deadline deadline{loop_};
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    struct timeval when;
    pa_gettimeofday(&when);
    pa_timeval_add(&when, microseconds(timeoutSeconds));
    pa_time_event* timer = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
            auto* d = static_cast<Deadline*>(userdata);
            d->expired = true;
            pa_threaded_mainloop_signal(d->loop, 0);
        },
        &deadline);
    while (!done() && !deadline.expired) pa_threaded_mainloop_wait(loop_);
    // Freed while the lock is held, so the callback can no longer touch the Deadline on the stack
    // once this returns.
    api->time_free(timer);
    return done();
}

bool PulseConnection::complete(pa_operation* operation, double timeoutSeconds)
{
    if (!operation) return false;
    const bool finished
        = waitFor([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, timeoutSeconds);
    // A cancelled or failed operation counts as not done, even when it finished in time.
    const bool done = finished && pa_operation_get_state(operation) == PA_OPERATION_DONE;
    // Cancelling on timeout keeps the operation's callback from running after the caller has moved
    // on.
    if (!finished) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return done;
}

} // namespace tovaro
