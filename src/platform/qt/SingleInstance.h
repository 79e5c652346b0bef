#pragma once

#include "core/FileDescriptor.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace tovaro {

// Keeps one running instance of the application per user. The first start listens on a local
// socket in a private folder of the user's; a later start connects, hands its arguments over
// (one line of instanceMessage), waits for the acceptance and then ends, and the running one
// receives the arguments on its event loop.
//
// Who listens is decided under a lock file that the listening instance holds for as long as it
// listens, so two starting at once end with one listener, and a socket left behind by a crashed
// run (nobody listens: the connection is refused or finds nothing) is removed and taken over.
// The kernel drops the lock of a process that dies, so a crash never leaves the place taken.
//
// Construct, use and destroy on the thread of the Qt event loop that serves the socket.
class SingleInstance {
public:
    enum class Outcome {
        // This is the running instance now; onArguments brings what later starts hand over.
        listening,
        // The running instance accepted the arguments; this one ends.
        handedOver,
        // An instance holds the place but did not accept within the time allowed.
        noAnswer,
        // No private folder could be had or the socket could not be made: nothing is guarded.
        unguarded,
    };

    // The folder for the socket and its lock: "tovaro" in $XDG_RUNTIME_DIR or, without one,
    // "tovaro-<uid>" in the temporary folder. Made (mode 0700) when missing; nothing when it
    // cannot be made or is not private (see isPrivateFolder).
    static std::optional<std::filesystem::path> standardFolder();
    // A real folder (not a link to one) owned by `owner` that nobody else may enter or change.
    static bool isPrivateFolder(const std::filesystem::path& folder, uid_t owner);

    // `answerSeconds`: how long a later start waits for the running one to accept.
    explicit SingleInstance(std::filesystem::path folder, double answerSeconds = 2.0);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Hands `arguments` to the running instance or becomes it. Blocks for at most about
    // answerSeconds. Once only.
    Outcome start(const std::vector<std::string>& arguments);
    // Stops listening and gives the place up, so that a new start (a relaunch) does not talk to
    // an instance on its way out. Also done on destruction.
    void stop();

    // Why the outcome was noAnswer or unguarded, for the person.
    const std::string& problem() const { return problem_; }
    std::filesystem::path socketPath() const { return folder_ / "instance"; }
    std::filesystem::path lockPath() const { return folder_ / "instance.lock"; }

    // The arguments of a later start, accepted.
    std::function<void(const std::vector<std::string>& arguments)> onArguments;

private:
    enum class Attempt { accepted, nobodyListens, noAnswer };

    Attempt handOver(const std::vector<std::string>& arguments, int waitMs);
    bool takeLock();
    bool listen();
    void serve(QLocalSocket* connection);

    std::filesystem::path folder_;
    double answerSeconds_;
    std::string problem_;
    FileDescriptor lock_;
    std::unique_ptr<QLocalServer> server_;
    bool started_ = false;
};

} // namespace tovaro
