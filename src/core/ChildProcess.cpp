/*
 * Starts and supervises child processes with POSIX calls. spawn prepares posix_spawn file actions
 * and attributes, then keeps the pid and the read ends of any requested pipes. wait, poll and
 * terminate reap the child and cache the result in exit_, so later calls return the same Exit
 * without calling waitpid again. launchDetached instead forks twice and learns of an exec failure
 * only through a close-on-exec pipe.
 */
#include "core/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace tovaro {

namespace {

// The pointers point into `path` and `arguments`, so both must outlive the returned vector. The
// final nullptr ends the list, as posix_spawn and execve require.
std::vector<char*> makeArgv(const std::string& path, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// A normal exit gives {true, exit code} and death by signal gives {false, signal number}; any
// other status becomes {false, 0}.
ChildProcess::Exit decodeStatus(int status)
{
    if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
    if (WIFSIGNALED(status)) return {false, WTERMSIG(status)};
    return {false, 0};
}

// Pipes are created close-on-exec so that no other child inherits our ends.
bool makePipe(FileDescriptor& readEnd, FileDescriptor& writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return true;
}

} // namespace

ChildProcess::~ChildProcess()
{
    if (running()) terminate(0.2);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), ownGroup_(other.ownGroup_), exit_(std::move(other.exit_)),
      stdout_(std::move(other.stdout_)), stderr_(std::move(other.stderr_))
{
}

// A child this object still runs is terminated and reaped before the other one is taken over.
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        if (running()) terminate(0.2);
        pid_ = std::exchange(other.pid_, -1);
        ownGroup_ = other.ownGroup_;
        exit_ = std::move(other.exit_);
        stdout_ = std::move(other.stdout_);
        stderr_ = std::move(other.stderr_);
    }
    return *this;
}

std::optional<ChildProcess> ChildProcess::spawn(const std::string& path, const std::vector<std::string>& arguments,
                                                const Options& options, int* error)
{
    auto fail = [&](int code) -> std::optional<ChildProcess> {
        if (error) *error = code;
        return std::nullopt;
    };

    FileDescriptor outRead, outWrite, errRead, errWrite;
    // Pipes exist only for streams set to Output::pipe. The other streams go to the null device
    // below, and standard input always does.
    if (options.standardOutput == Output::pipe && !makePipe(outRead, outWrite)) return fail(errno);
    if (options.standardError == Output::pipe && !makePipe(errRead, errWrite)) return fail(errno);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // dup2 gives the child a copy without close-on-exec, so fd 1 (or 2) survives the exec while
    // both original pipe ends close.
    if (outWrite.valid())
        posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (errWrite.valid())
        posix_spawn_file_actions_adddup2(&actions, errWrite.get(), STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // An empty signal mask and default handling of SIGPIPE, SIGINT and SIGTERM keep this process's
    // mask and ignored signals from passing to the child through exec.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.ownProcessGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 makes the child the leader of a new group whose id equals its pid, which is the
        // group signal() reaches with -pid_.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);
    sigset_t none, defaults;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    auto argv = makeArgv(path, arguments);
    pid_t pid = -1;
    int result = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number instead of setting errno, so `result` is what gets
    // reported.
    if (result != 0) return fail(result);

    ChildProcess child;
    child.pid_ = pid;
    child.ownGroup_ = options.ownProcessGroup;
    child.stdout_ = std::move(outRead);
    child.stderr_ = std::move(errRead);
    return child;
}

ChildProcess::Exit ChildProcess::wait()
{
    if (exit_) return *exit_;
    if (pid_ <= 0) return {};
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
        // Interrupted waits are retried. Any other failure records Exit{}, so the next call does
        // not wait again.
        if (errno != EINTR) {
            exit_ = Exit{};
            return *exit_;
        }
    }
    exit_ = decodeStatus(status);
    return *exit_;
}

std::optional<ChildProcess::Exit> ChildProcess::poll()
{
    if (exit_) return exit_;
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child runs, which leaves exit_ empty and returns
    // nullopt. ECHILD means nothing is left to reap and is recorded as Exit{}.
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) exit_ = decodeStatus(status);
    else if (r < 0 && errno == ECHILD) exit_ = Exit{};
    return exit_;
}

void ChildProcess::signal(int sig)
{
    if (!running()) return;
    // The group signal reaches the child's descendants; the direct kill also reaches the child if
    // it has left its group.
    if (ownGroup_) ::kill(-pid_, sig);
    ::kill(pid_, sig);
}

ChildProcess::Exit ChildProcess::terminate(double graceSeconds)
{
    if (!running()) return exit_.value_or(Exit{});
    signal(SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(graceSeconds);
    // Checks every 5 ms until the deadline, so a 0.2 s grace gives about 40 polls. One more poll
    // catches an exit in the last interval before SIGKILL and the blocking wait.
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto e = poll()) return *e;
        // Waiting for a real process to end; polling is the portable way without SIGCHLD.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (auto e = poll()) return *e;
    signal(SIGKILL);
    return wait();
}

bool launchDetached(const std::string& path, const std::vector<std::string>& arguments, int* error)
{
    // Everything the children need is prepared before fork: after fork only async-signal-safe
    // calls run.
    auto argv = makeArgv(path, arguments);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        if (error) *error = errno;
        return false;
    }
    // The intermediate starts a new session, forks the program and exits at once. Once it is
    // reaped, the grandchild is no child of this process and needs no reaping here.
    pid_t intermediate = ::fork();
    if (intermediate < 0) {
        int e = errno;
        ::close(report[0]);
        ::close(report[1]);
        if (error) *error = e;
        return false;
    }
    if (intermediate == 0) {
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild < 0) {
            int e = errno;
            (void)!::write(report[1], &e, sizeof e);
            ::_exit(1);
        }
        if (grandchild == 0) {
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            // Mask and dispositions are reset because fork passes both on, and exec keeps ignored
            // signals.
            for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGCHLD}) ::signal(sig, SIG_DFL);
            int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                ::dup2(devnull, STDIN_FILENO);
                ::dup2(devnull, STDOUT_FILENO);
                ::dup2(devnull, STDERR_FILENO);
                // If fd 0, 1 or 2 was closed, open may return one of them, and closing it would
                // undo the dup2 just made.
                if (devnull > STDERR_FILENO) ::close(devnull);
            }
            ::execve(path.c_str(), argv.data(), environ);
            int e = errno; // exec failed: tell the parent through the close-on-exec pipe
            (void)!::write(report[1], &e, sizeof e);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(intermediate, &status, 0) < 0 && errno == EINTR) {
    }
    // The parent's write end is already closed, so read sees end of file once the intermediate has
    // exited and the grandchild's exec has closed its copy.
    int childError = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &childError, sizeof childError);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    // Only a full int counts as an error report; end of file (n == 0) means exec succeeded.
    if (n == static_cast<ssize_t>(sizeof childError)) {
        if (error) *error = childError;
        return false;
    }
    return true;
}

} // namespace tovaro
