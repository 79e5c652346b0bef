#pragma once

#include "core/FileDescriptor.h"

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace tovaro {

// Turns SIGTERM, SIGINT and SIGHUP (the terminal or the session went away) into a call on the Qt
// event loop, so that a signalled application quits the way a person's "quit" does. The handler
// only writes the signal's number into a pipe (nothing else is safe there); a socket notifier on
// the pipe's other end reads it on the loop's thread and calls onSignal. The previous handlers
// come back when the object goes.
//
// One at a time in a process. Construct, use and destroy on the loop's thread.
class TerminationSignals {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // With the signal's number; the same signal arriving again calls again.
    std::function<void(int signal)> onSignal;

private:
    void drain();

    FileDescriptor read_;
    FileDescriptor write_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<std::pair<int, struct sigaction>> previous_;
};

} // namespace tovaro
