/*
 * Launches a child with both outputs piped, in its own process group, then starts three threads.
 * Two readers poll their pipe together with a wake pipe and pass each chunk to a handler. A
 * watcher waits for the child's end. child_, exited_, terminationRequested_ and readersFinished_
 * are guarded by mutex_, and changes to them are announced on changed_. requestTermination sends
 * SIGTERM through child_ and writes the wake byte. The destructor calls it, sends SIGKILL if the
 * child has not ended after terminationGrace, then joins all three threads.
 */
#include "core/StreamingChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace tovaro {

namespace {

constexpr size_t readSize = 64 * 1024;

std::chrono::duration<double> seconds(double value)
{
    return std::chrono::duration<double>(value);
}

} // namespace

std::unique_ptr<StreamingChildProcess> StreamingChildProcess::launch(
    const std::string& path, const std::vector<std::string>& arguments, Handlers handlers, int* error)
{
    ChildProcess::Options options;
    options.standardOutput = ChildProcess::Output::pipe;
    options.standardError = ChildProcess::Output::pipe;
    options.ownProcessGroup = true;
    auto child = ChildProcess::spawn(path, arguments, options, error);
    if (!child) return nullptr;
    return std::unique_ptr<StreamingChildProcess>(new StreamingChildProcess(std::move(*child), std::move(handlers)));
}

// The output descriptors are read as raw ints before the child is moved into child_. Members
// initialise in declaration order, and outputFD_ and errorFD_ come before child_. The readers use
// only these ints and never touch child_, which needs mutex_.
StreamingChildProcess::StreamingChildProcess(ChildProcess child, Handlers handlers)
    : handlers_(std::move(handlers))
    , pid_(child.pid())
    , outputFD_(child.standardOutput().get())
    , errorFD_(child.standardError().get())
    , child_(std::move(child))
{
    int wake[2];
    // If pipe2 fails, the wake pipe stays invalid. Readers then poll only their output, and
    // requestTermination writes nothing, so readers stop only at end of file.
    if (::pipe2(wake, O_CLOEXEC) == 0) {
        wakeRead_.reset(wake[0]);
        wakeWrite_.reset(wake[1]);
    }
    outputReader_ = std::thread([this] { readLoop(outputFD_, handlers_.standardOutput); });
    errorReader_ = std::thread([this] { readLoop(errorFD_, handlers_.standardError); });
    watcher_ = std::thread([this] { watch(); });
}

StreamingChildProcess::~StreamingChildProcess()
{
    requestTermination();
    {
        std::unique_lock lock(mutex_);
        // The wait ends early as soon as the watcher sets exited_.
        if (!changed_.wait_for(lock, seconds(terminationGrace), [&] { return exited_; })) {
            // Still running (or a descendant ignored SIGTERM): the whole group goes.
            child_.signal(SIGKILL);
        }
    }
    // The destructor always joins all three threads before returning.
    watcher_.join();
    outputReader_.join();
    errorReader_.join();
}

void StreamingChildProcess::requestTermination()
{
    {
        std::lock_guard lock(mutex_);
        // A second call returns here, so SIGTERM is sent and the wake byte written at most once.
        if (terminationRequested_) return;
        terminationRequested_ = true;
        // Once reaped, the child's pid may belong to another process: signal only before.
        if (!exited_) child_.signal(SIGTERM);
    }
    changed_.notify_all();
    if (wakeWrite_.valid()) {
        char byte = 1;
        // The write is retried on EINTR. The byte is never read, so the wake end stays readable
        // and both readers see it.
        while (::write(wakeWrite_.get(), &byte, 1) < 0 && errno == EINTR) { }
    }
}

void StreamingChildProcess::readLoop(int fd, const std::function<void(std::string)>& handler)
{
    std::string buffer(readSize, '\0');
    while (fd >= 0) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
        // A timeout of -1 blocks until either descriptor has an event.
        int ready = ::poll(fds, wakeRead_.valid() ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // The stop check comes before the data check, so unread output is dropped once a stop is
        // requested.
        if (fds[1].revents != 0) break; // asked to stop
        // POLLHUP or POLLERR also count as events. read then returns data, 0 or an error, and each
        // of these is handled below.
        if (fds[0].revents == 0) continue;
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            break;
        }
        if (n == 0) break; // end of file
        if (handler) handler(std::string(buffer.data(), static_cast<size_t>(n)));
    }
    // Every way out of the loop reaches this, so the watcher's drain wait counts both readers.
    readerFinished();
}

void StreamingChildProcess::readerFinished()
{
    {
        std::lock_guard lock(mutex_);
        ++readersFinished_;
    }
    changed_.notify_all();
}

void StreamingChildProcess::watch()
{
    // Wait for the end without reaping, so the pid stays ours while others may signal it.
    siginfo_t info{};
    // WNOWAIT leaves the child unreaped. It is reaped below by child_.wait() under mutex_, and
    // requestTermination checks exited_ under the same mutex before signalling.
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) { }

    ChildProcess::Exit exit;
    {
        std::unique_lock lock(mutex_);
        exit = child_.wait();
        exited_ = true;
        changed_.notify_all();
        // Waits up to drainWait for both readers to finish, or until termination is requested.
        changed_.wait_for(lock, seconds(drainWait), [&] { return readersFinished_ == 2 || terminationRequested_; });
    }
    // The exited handler runs outside the lock, so it may call requestTermination without
    // deadlocking.
    if (handlers_.exited) handlers_.exited(exit);
}

} // namespace tovaro
