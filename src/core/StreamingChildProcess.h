#pragma once

#include "core/ChildProcess.h"
#include "core/FileDescriptor.h"

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tovaro {

// A long-running child process whose standard output and standard error are read as they come,
// each on a thread of its own, and whose end is watched by a third thread. The handlers run on
// those threads: one call per chunk read, and one `exited` call once the child has ended and
// both outputs have reached their end (or after a short wait when a descendant keeps them
// open). No shell is involved.
//
// Threads: requestTermination() may be called from any thread. The destructor blocks until the
// child has ended (it sends SIGTERM to the child's process group, then SIGKILL after
// `terminationGrace`) and all three threads have finished, so neither a child nor a thread
// outlives the object. Destroy it where blocking is acceptable, never from one of its handlers.
class StreamingChildProcess {
public:
    struct Handlers {
        std::function<void(std::string chunk)> standardOutput;
        std::function<void(std::string chunk)> standardError;
        std::function<void(ChildProcess::Exit exit)> exited;
    };

    static constexpr double terminationGrace = 1.0;
    // How long the watcher waits for the outputs to end after the child ended, so that what the
    // child wrote reaches the handlers before its exit does.
    static constexpr double drainWait = 2.0;

    // Starts `path` with `arguments` (argv[1...]). Null, with `error` set to an errno value, when
    // the program cannot be started.
    static std::unique_ptr<StreamingChildProcess> launch(
        const std::string& path, const std::vector<std::string>& arguments, Handlers handlers, int* error = nullptr);

    ~StreamingChildProcess();
    StreamingChildProcess(const StreamingChildProcess&) = delete;
    StreamingChildProcess& operator=(const StreamingChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Asks the child to end (SIGTERM to its process group) and the readers to stop reading.
    // Returns at once; further chunks may still be handed out while the readers notice.
    void requestTermination();

private:
    StreamingChildProcess(ChildProcess child, Handlers handlers);

    void readLoop(int fd, const std::function<void(std::string)>& handler);
    void watch();
    void readerFinished();

    Handlers handlers_;
    pid_t pid_;
    int outputFD_;
    int errorFD_;
    // A byte written here tells the readers to stop.
    FileDescriptor wakeRead_;
    FileDescriptor wakeWrite_;

    std::mutex mutex_;
    std::condition_variable changed_;
    ChildProcess child_; // waited for and signalled only under mutex_
    bool exited_ = false;
    bool terminationRequested_ = false;
    int readersFinished_ = 0;

    std::thread outputReader_;
    std::thread errorReader_;
    std::thread watcher_;
};

} // namespace tovaro
