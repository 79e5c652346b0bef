// Two instances in one process on a runtime folder of the test's own. A later start blocks until
// the running one answers, and the running one answers from its event loop, so the later start
// runs on a thread of its own while the test's thread runs the loop.
#include "platform/qt/SingleInstance.h"

#include "platform/InstanceMessage.h"
#include "support/TempDir.h"
#include "support/qt/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace tovaro;
using tovaro::test::TempDir;
using tovaro::testing::runEventsUntil;
using Outcome = SingleInstance::Outcome;
using Arguments = std::vector<std::string>;

namespace {

std::filesystem::path privateFolder(const TempDir& dir)
{
    const auto folder = dir / "runtime";
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

// A later start on a thread of its own; the test's thread runs the event loop meanwhile.
class LaterStart {
public:
    LaterStart(const std::filesystem::path& folder, Arguments arguments, double answerSeconds = 10)
        : thread_([this, folder, arguments = std::move(arguments), answerSeconds] {
            SingleInstance later(folder, answerSeconds);
            outcome_ = later.start(arguments);
            done_ = true;
            // Wakes the test's loop, which waits for events only.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        })
    {
    }
    ~LaterStart()
    {
        if (thread_.joinable()) thread_.join();
    }

    bool isDone() const { return done_; }
    Outcome outcome()
    {
        thread_.join();
        return *outcome_;
    }

private:
    std::optional<Outcome> outcome_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// A socket file with nobody behind it, as a run that crashed leaves it.
bool leaveStaleSocket(const std::filesystem::path& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

bool isSocket(const std::filesystem::path& path)
{
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// A peer that speaks to the running instance byte by byte, without the protocol's writer.
class RawPeer {
public:
    explicit RawPeer(const std::filesystem::path& path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawPeer() { ::close(fd_); }

    bool isConnected() const { return connected_; }

    // Writes all of `bytes`, letting the loop read whenever the socket is full.
    bool send(const std::string& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN) return false; // the instance hung up midway
            QCoreApplication::processEvents();
        }
        return true;
    }

    // Runs the loop until the instance hangs up; whatever it sent before is kept.
    bool waitForHangUp(double seconds)
    {
        return runEventsUntil(
            [this] {
                char buffer[256];
                const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
                if (n > 0) received_.append(buffer, static_cast<std::size_t>(n));
                return n == 0 || (n < 0 && errno != EAGAIN);
            },
            seconds);
    }

    const std::string& received() const { return received_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string received_;
};

} // namespace

TEST(SingleInstance, TheFirstListensAndALaterStartHandsItsArgumentsOver)
{
    TempDir dir;
    const auto folder = privateFolder(dir);
    SingleInstance first(folder);
    std::vector<Arguments> received;
    first.onArguments = [&](const Arguments& arguments) { received.push_back(arguments); };
    ASSERT_EQ(first.start({"--remote", "none"}), Outcome::listening) << first.problem();
    EXPECT_TRUE(isSocket(first.socketPath()));
    // The socket is the user's alone.
    struct stat status { };
    ASSERT_EQ(::stat(first.socketPath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 077, 0u);

    const Arguments handed{"--open-settings", "--page", "diagnostics", "--config", "/tmp/配置.json"};
    LaterStart later(folder, handed);
    ASSERT_TRUE(runEventsUntil([&] { return later.isDone() && !received.empty(); }, 20));
    EXPECT_EQ(later.outcome(), Outcome::handedOver);
    EXPECT_EQ(received, std::vector<Arguments>{handed});

    // Once the first gives the place up (it is quitting), the next start takes it.
    first.stop();
    EXPECT_FALSE(std::filesystem::exists(first.socketPath()));
    SingleInstance next(folder);
    EXPECT_EQ(next.start({}), Outcome::listening) << next.problem();
}

TEST(SingleInstance, ASocketLeftByACrashedRunIsTakenOver)
{
    TempDir dir;
    const auto folder = privateFolder(dir);
    ASSERT_TRUE(leaveStaleSocket(folder / "instance"));
    ASSERT_TRUE(isSocket(folder / "instance"));

    SingleInstance first(folder);
    std::vector<Arguments> received;
    first.onArguments = [&](const Arguments& arguments) { received.push_back(arguments); };
    ASSERT_EQ(first.start({}), Outcome::listening) << first.problem();
    LaterStart later(folder, {"--open-popover"});
    ASSERT_TRUE(runEventsUntil([&] { return later.isDone() && !received.empty(); }, 20));
    EXPECT_EQ(later.outcome(), Outcome::handedOver);
}

TEST(SingleInstance, WhileAnotherStartHoldsThePlaceWithoutListeningNothingIsTakenOver)
{
    TempDir dir;
    const auto folder = privateFolder(dir);
    ASSERT_TRUE(leaveStaleSocket(folder / "instance"));
    // Another start that is still getting ready (or going away) holds the lock.
    const int lock = ::open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

    SingleInstance late(folder, 0.2);
    EXPECT_EQ(late.start({"--open-settings"}), Outcome::noAnswer);
    EXPECT_FALSE(late.problem().empty());
    // Its socket was not removed: only the holder of the lock may decide it is left over.
    EXPECT_TRUE(isSocket(folder / "instance"));
    ::close(lock);
}

TEST(SingleInstance, AnInstanceThatDoesNotAnswerIsNotReplaced)
{
    TempDir dir;
    const auto folder = privateFolder(dir);
    SingleInstance first(folder);
    ASSERT_EQ(first.start({}), Outcome::listening);
    // The first never runs its loop here, so it cannot answer.
    SingleInstance late(folder, 0.2);
    EXPECT_EQ(late.start({"--open-settings"}), Outcome::noAnswer);
    EXPECT_TRUE(isSocket(first.socketPath()));
}

TEST(SingleInstance, MalformedOrOversizedMessagesAreRefusedAndTheListenerKeepsWorking)
{
    TempDir dir;
    const auto folder = privateFolder(dir);
    SingleInstance first(folder);
    std::vector<Arguments> received;
    first.onArguments = [&](const Arguments& arguments) { received.push_back(arguments); };
    ASSERT_EQ(first.start({}), Outcome::listening);

    const std::vector<std::pair<const char*, std::string>> cases{
        {"not JSON", "open the settings please\n"},
        {"another version",
            R"({"version":2,"arguments":["--open-settings"]})"
            "\n"},
        {"an argument that is no string",
            R"({"version":1,"arguments":["--page",3]})"
            "\n"},
        {"no arguments",
            R"({"version":1})"
            "\n"},
        {"a line over the limit", std::string(instanceMessage::maxSize + 100, 'x') + "\n"},
        {"no end of line within the limit", std::string(instanceMessage::maxSize + 100, ' ')},
    };
    for (const auto& [name, bytes] : cases) {
        RawPeer peer(first.socketPath());
        ASSERT_TRUE(peer.isConnected()) << name;
        peer.send(bytes);
        EXPECT_TRUE(peer.waitForHangUp(20)) << name;
        EXPECT_EQ(peer.received(), "") << name;
    }
    EXPECT_TRUE(received.empty());

    // A good line after them still gets through, and is acknowledged.
    RawPeer peer(first.socketPath());
    ASSERT_TRUE(peer.send(instanceMessage::encodeArguments({"--open-popover"})));
    ASSERT_TRUE(peer.waitForHangUp(20));
    EXPECT_TRUE(instanceMessage::isAcceptance(peer.received())) << peer.received();
    ASSERT_TRUE(runEventsUntil([&] { return !received.empty(); }, 20));
    EXPECT_EQ(received, std::vector<Arguments>{{"--open-popover"}});
}

TEST(SingleInstance, APeerThatNeverEndsItsLineIsHungUpOn)
{
    TempDir dir;
    const auto folder = privateFolder(dir);
    SingleInstance first(folder, 0.2);
    ASSERT_EQ(first.start({}), Outcome::listening);
    RawPeer peer(first.socketPath());
    ASSERT_TRUE(peer.send(R"({"version":1,"argum)"));
    EXPECT_TRUE(peer.waitForHangUp(20));
    EXPECT_EQ(peer.received(), "");
}

TEST(SingleInstance, OnlyAFolderOfTheUsersOwnThatNobodyElseMayEnterIsPrivate)
{
    TempDir dir;
    const uid_t me = ::getuid();
    auto folderWithMode = [&](const char* name, mode_t mode) {
        const auto folder = dir / name;
        ::mkdir(folder.c_str(), 0700);
        ::chmod(folder.c_str(), mode);
        return folder;
    };
    const auto good = folderWithMode("good", 0700);
    ::symlink(good.c_str(), (dir / "link").c_str());
    ::close(::open((dir / "file").c_str(), O_CREAT | O_WRONLY, 0600));

    const std::vector<std::tuple<const char*, std::filesystem::path, uid_t, bool>> cases{
        {"0700, the user's", good, me, true},
        {"another user's", good, me + 1, false},
        {"0750", folderWithMode("group", 0750), me, false},
        {"0701", folderWithMode("others", 0701), me, false},
        {"0777", folderWithMode("open", 0777), me, false},
        {"a link to a private folder", dir / "link", me, false},
        {"a file", dir / "file", me, false},
        {"missing", dir / "missing", me, false},
    };
    for (const auto& [name, folder, owner, expected] : cases)
        EXPECT_EQ(SingleInstance::isPrivateFolder(folder, owner), expected) << name;
}

TEST(SingleInstance, TheStandardFolderIsTheRuntimeFoldersOrElseAPrivateOneInTheTemporaryFolder)
{
    const char* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
    const char* savedTmp = std::getenv("TMPDIR");
    const std::optional<std::string> runtimeBefore
        = savedRuntime ? std::optional<std::string>(savedRuntime) : std::nullopt;
    const std::optional<std::string> tmpBefore = savedTmp ? std::optional<std::string>(savedTmp) : std::nullopt;

    TempDir dir;
    const auto runtime = dir / "runtime";
    const auto temporary = dir / "tmp";
    ::mkdir(runtime.c_str(), 0700);
    ::mkdir(temporary.c_str(), 0777);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("TMPDIR", temporary.c_str(), 1);
    const auto fallback = temporary / ("tovaro-" + std::to_string(::getuid()));

    // Made where it is missing, private.
    EXPECT_EQ(SingleInstance::standardFolder(), runtime / "tovaro");
    EXPECT_TRUE(SingleInstance::isPrivateFolder(runtime / "tovaro", ::getuid()));
    // A folder there that others may enter is not used; the temporary folder's is made instead.
    ::chmod((runtime / "tovaro").c_str(), 0755);
    EXPECT_EQ(SingleInstance::standardFolder(), fallback);
    EXPECT_TRUE(SingleInstance::isPrivateFolder(fallback, ::getuid()));
    // Without a runtime folder, the same.
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstance::standardFolder(), fallback);
    // One that someone else made in the shared folder first is not trusted: nothing is.
    ::chmod(fallback.c_str(), 0777);
    EXPECT_EQ(SingleInstance::standardFolder(), std::nullopt);

    if (runtimeBefore)
        ::setenv("XDG_RUNTIME_DIR", runtimeBefore->c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    if (tmpBefore)
        ::setenv("TMPDIR", tmpBefore->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}
