/*
 * Decides on start whether this process hands its arguments to a running instance or becomes that
 * instance. start() first tries handOver(); when nobody listens, it takes an exclusive flock on
 * the lock file, removes any leftover socket and calls listen(). While another process holds the
 * lock without listening, it retries every retryMs until the shared deadline. On the listening
 * side, each connection goes to serve(), which reads one capped line, answers with the acceptance
 * and passes the arguments on through the event loop. problem_ keeps the text of the last failure.
 */
#include "platform/qt/SingleInstance.h"

#include "platform/InstanceMessage.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovaro {

namespace {

// Between two looks at a place that another start holds while it gets ready (or gives it up).
constexpr int retryMs = 50;

QString qtPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

bool makePrivateFolder(const std::filesystem::path& folder)
{
    // EEXIST is accepted so a folder from an earlier run is reused, but the existing entry may be
    // a file, a link or someone else's folder, which is why the privacy check follows.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return SingleInstance::isPrivateFolder(folder, ::getuid());
}

} // namespace

std::optional<std::filesystem::path> SingleInstance::standardFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative XDG_RUNTIME_DIR is ignored, and the temporary folder is used instead.
    if (runtime && std::filesystem::path(runtime).is_absolute()) {
        const auto folder = std::filesystem::path(runtime) / "tovaro";
        if (makePrivateFolder(folder)) return folder;
    }
    std::error_code error;
    const auto temporary = std::filesystem::temp_directory_path(error);
    if (error) return std::nullopt;
    // The uid keeps users apart in a shared temporary folder: uid 1000 gives "tovaro-1000".
    const auto folder = temporary / ("tovaro-" + std::to_string(::getuid()));
    if (makePrivateFolder(folder)) return folder;
    return std::nullopt;
}

bool SingleInstance::isPrivateFolder(const std::filesystem::path& folder, uid_t owner)
{
    struct stat status { };
    // lstat: in a shared temporary folder a link could lead anywhere.
    if (::lstat(folder.c_str(), &status) != 0) return false;
    // Any group or other permission bit fails the check: 0700 passes, while 0750 fails because of
    // the group's read and execute bits.
    return S_ISDIR(status.st_mode) && status.st_uid == owner && (status.st_mode & 077) == 0;
}

SingleInstance::SingleInstance(std::filesystem::path folder, double answerSeconds)
    : folder_(std::move(folder))
    , answerSeconds_(answerSeconds)
{
}

SingleInstance::~SingleInstance()
{
    stop();
}

SingleInstance::Outcome SingleInstance::start(const std::vector<std::string>& arguments)
{
    // The flag is set before anything can fail, so a failed start still counts as the one start.
    if (started_) throw std::logic_error("single instance: started twice");
    started_ = true;
    // One deadline covers every pass of the loop below, including the waits for another start;
    // answerSeconds 2.0 gives 2000 ms in all.
    QDeadlineTimer deadline(static_cast<qint64>(answerSeconds_ * 1000));
    for (;;) {
        // The remaining time is clamped at zero because remainingTime() returns -1 for a deadline
        // that never expires, which is what a negative millisecond count creates.
        switch (handOver(arguments, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)))) {
        case Attempt::accepted:
            return Outcome::handedOver;
        case Attempt::noAnswer:
            return Outcome::noAnswer;
        case Attempt::nobodyListens:
            // Only this case falls through to the lock, since nothing answered and no process
            // accepted the connection.
            break;
        }
        // O_NOFOLLOW refuses a link placed at the lock path, and mode 0600 keeps a newly made lock
        // file the user's alone.
        const int fd = ::open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            problem_ = "cannot open " + lockPath().string();
            return Outcome::unguarded;
        }
        // Wrapped so the descriptor, and with it the flock, is released at the end of this pass
        // unless it is moved into lock_.
        FileDescriptor lock(fd);
        // LOCK_NB makes a held lock fail at once, so the loop can watch the deadline instead of
        // blocking past it.
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
            // Nobody listened, and nobody else can start listening while the lock is held: a
            // socket there is what a run that ended without closing it left behind.
            lock_ = std::move(lock);
            // Deleting the stale socket first lets listen() bind the path instead of failing on
            // it.
            QLocalServer::removeServer(qtPath(socketPath()));
            if (listen()) return Outcome::listening;
            // Releasing the lock after a failed listen leaves the place free for the next start;
            // listen() has already set problem_.
            lock_.reset();
            return Outcome::unguarded;
        }
        // Another start holds the place without listening: it is getting ready, or going away.
        if (deadline.hasExpired()) {
            // Reached only when the lock stayed held without a listener for the whole time
            // allowed.
            problem_ = "another start holds " + lockPath().string() + " but does not listen";
            return Outcome::noAnswer;
        }
        ::poll(nullptr, 0, retryMs);
    }
}

void SingleInstance::stop()
{
    // The server closes before the lock is released. In the other order, a new start could take
    // the lock and remove this socket while it still accepts connections.
    server_.reset();
    lock_.reset();
}

SingleInstance::Attempt SingleInstance::handOver(const std::vector<std::string>& arguments, int waitMs)
{
    // waitForConnected gets the whole waitMs, and the reads below share what this deadline has
    // left.
    QDeadlineTimer deadline(waitMs);
    QLocalSocket socket;
    socket.connectToServer(qtPath(socketPath()));
    if (!socket.waitForConnected(waitMs)) {
        const auto error = socket.error();
        // These two errors mean there is no socket file or no process behind it, which counts as a
        // stale place. Any other error, such as a timeout, means an instance exists but did not
        // respond.
        if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
            return Attempt::nobodyListens;
        problem_ = "cannot reach the running instance: " + socket.errorString().toStdString();
        return Attempt::noAnswer;
    }
    const std::string message = instanceMessage::encodeArguments(arguments);
    socket.write(message.data(), static_cast<qint64>(message.size()));
    std::string answer;
    while (answer.find('\n') == std::string::npos) {
        // Stops a peer that sends more than maxSize bytes without a newline from growing the
        // buffer without bound.
        if (answer.size() > instanceMessage::maxSize) break;
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            // A failed wait ends the loop only when nothing is buffered, so bytes that came with a
            // closing peer are still read.
            if (socket.bytesAvailable() == 0) break;
        }
        answer += socket.readAll().toStdString();
    }
    const auto newline = answer.find('\n');
    // Only the text before the first newline is judged, and anything after it is ignored.
    if (newline != std::string::npos && instanceMessage::isAcceptance(std::string_view(answer).substr(0, newline)))
        return Attempt::accepted;
    // A missing newline means the peer stayed silent or closed; a complete line that is not the
    // acceptance means it refused.
    problem_ = newline == std::string::npos ? "the running instance did not answer" : "the running instance refused";
    return Attempt::noAnswer;
}

bool SingleInstance::listen()
{
    // Each listen makes a new server, so after a failure stop() and the destructor find none.
    server_ = std::make_unique<QLocalServer>();
    // The folder is private already; the socket itself is the user's only as well.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // With server_ as the context, the handler goes away with the server. The loop takes every
    // pending connection, because one signal can stand for several.
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* connection = server_->nextPendingConnection()) serve(connection);
    });
    if (server_->listen(qtPath(socketPath()))) return true;
    problem_ = "cannot listen on " + socketPath().string() + ": " + server_->errorString().toStdString();
    server_.reset();
    return false;
}

void SingleInstance::serve(QLocalSocket* connection)
{
    // Shared by the read and drop lambdas, which Qt keeps beyond serve(). done stops any later
    // read after an acceptance or a drop.
    struct Reading {
        std::string buffer;
        bool done = false;
    };
    auto reading = std::make_shared<Reading>();
    // One byte over maxSize is enough to tell an overlong message from a full one.
    connection->setReadBufferSize(static_cast<qint64>(instanceMessage::maxSize) + 1);
    // The timeout QTimer is a child of the connection, so deleteLater removes it as well.
    auto drop = [connection, reading] {
        reading->done = true;
        connection->abort();
        connection->deleteLater();
    };
    // Covers the normal path, where disconnectFromServer below ends the connection.
    QObject::connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    // A peer that never finishes its line does not keep the connection.
    auto* timeout = new QTimer(connection);
    timeout->setSingleShot(true);
    QObject::connect(timeout, &QTimer::timeout, connection, drop);
    // The server gives a peer the same time the client waits: 2.0 seconds gives a 2000 ms timer.
    timeout->start(static_cast<int>(answerSeconds_ * 1000));

    auto read = [this, connection, reading, drop] {
        if (reading->done) return;
        // The buffer is at most maxSize on entry because longer ones are dropped, so room is at
        // least one. With maxSize 100 and 60 bytes buffered, at most 41 more are read.
        const qint64 room = static_cast<qint64>(instanceMessage::maxSize + 1 - reading->buffer.size());
        reading->buffer += connection->read(room).toStdString();
        const auto newline = reading->buffer.find('\n');
        if (newline == std::string::npos) {
            if (reading->buffer.size() > instanceMessage::maxSize) drop();
            return;
        }
        // The line goes to the decoder with its newline included.
        auto arguments = instanceMessage::decodeArguments(std::string_view(reading->buffer).substr(0, newline + 1));
        if (!arguments) {
            drop();
            return;
        }
        // Marked done before the reply, so later bytes from the same peer are ignored.
        reading->done = true;
        const std::string acceptance = instanceMessage::encodeAcceptance();
        connection->write(acceptance.data(), static_cast<qint64>(acceptance.size()));
        // Qt writes the pending acceptance before closing, and the disconnected signal then
        // deletes the connection.
        connection->disconnectFromServer();
        // From the loop, so that what the arguments cause (stopping, say) never runs inside the
        // connection's own signal.
        QTimer::singleShot(0, server_.get(), [this, arguments = std::move(*arguments)] {
            // onArguments is read when the call runs, so a handler set after start() still
            // receives the arguments.
            if (onArguments) onArguments(arguments);
        });
    };
    // With the connection as context, the lambda is dropped together with the connection.
    QObject::connect(connection, &QLocalSocket::readyRead, connection, read);
    // Bytes may have come before the connection was taken.
    if (connection->bytesAvailable() > 0) read();
}

} // namespace tovaro
