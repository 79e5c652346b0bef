/*
 * Routes SIGTERM, SIGINT and SIGHUP to onSignal on the event loop. The constructor makes a
 * non-blocking pipe, claims the process-wide signalPipe slot with its write end and installs
 * writeSignal for the three signals, saving the old actions. A socket notifier on the read end
 * calls drain(). The destructor restores the saved actions and then frees the slot.
 */
#include "platform/qt/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace tovaro {

namespace {

// The pipe's write end, for the handler; -1 while no object listens.
std::atomic<int> signalPipe{-1};

void writeSignal(int signal)
{
    // The write can change errno, and the interrupted code must not see a different value.
    const int savedErrno = errno;
    // A relaxed load is enough because the handler only needs the descriptor value.
    const int fd = signalPipe.load(std::memory_order_relaxed);
    if (fd >= 0) {
        // Each of the three signal numbers fits in one byte.
        const unsigned char byte = static_cast<unsigned char>(signal);
        // A full pipe already holds a wake-up: dropping this byte loses nothing that matters.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

void configure(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) < 0)
        throw std::runtime_error("termination signals: cannot configure the pipe");
}

} // namespace

TerminationSignals::TerminationSignals()
{
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("termination signals: cannot create the pipe");
    read_.reset(fds[0]);
    write_.reset(fds[1]);
    configure(read_.get());
    configure(write_.get());
    int expected = -1;
    // Fails when another object already holds the slot, so two listeners can never share the
    // handler.
    if (!signalPipe.compare_exchange_strong(expected, write_.get()))
        throw std::logic_error("termination signals: one listener at a time");

    notifier_ = std::make_unique<QSocketNotifier>(read_.get(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });

    struct sigaction action { };
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction old { };
        // A signal whose action could not be set is not recorded, so only the installed handlers
        // are restored.
        if (::sigaction(signal, &action, &old) == 0) previous_.emplace_back(signal, old);
    }
}

TerminationSignals::~TerminationSignals()
{
    // From here the old handlers take over; until the slot is cleared, a signal that still reaches
    // writeSignal only adds a byte to the pipe.
    for (auto& [signal, old] : previous_) ::sigaction(signal, &old, nullptr);
    signalPipe.store(-1);
    notifier_.reset();
}

void TerminationSignals::drain()
{
    unsigned char buffer[16];
    for (;;) {
        const ssize_t got = ::read(read_.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // With the pipe non-blocking, 0 or EAGAIN means it is empty, and the pass ends.
        if (got <= 0) return;
        // Each byte is one call, so two SIGINTs give two calls with the same number.
        for (ssize_t i = 0; i < got; ++i)
            if (onSignal) onSignal(buffer[i]);
    }
}

} // namespace tovaro
