/*
 * Runs a poll loop on its own thread that waits on the packet descriptor and on an eventfd at
 * once. Each successful read becomes one onPacket call with exactly the bytes read. The first end
 * of file, error or hang-up goes once to onEnd and the thread returns, while a write to the
 * eventfd from the destructor ends the loop without calling onEnd.
 */
#include "platform/linux/PacketReader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace tovaro {

PacketReader::PacketReader(
    int fd, std::function<void(std::vector<uint8_t>)> onPacket, std::function<void(int error)> onEnd)
    : fd_(fd)
    , onPacket_(std::move(onPacket))
    , onEnd_(std::move(onEnd))
    , wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // Started in the body, after every member is set, because run() uses them at once on the new
    // thread.
    thread_ = std::thread([this] { run(); });
}

PacketReader::~PacketReader()
{
    // Any nonzero count makes the eventfd readable, which wakes the poll so run() returns; join
    // then waits for that.
    const uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_.get(), &one, sizeof one);
    thread_.join();
}

void PacketReader::run()
{
    std::vector<uint8_t> buffer(readSize);
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            onEnd_(errno);
            return;
        }
        // Checked before the data, so a stop wins even when a packet is waiting to be read.
        if (fds[1].revents & POLLIN) return; // the owner stops the reader: no end to report
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n > 0) {
                onPacket_(std::vector<uint8_t>(buffer.begin(), buffer.begin() + n));
                continue;
            }
            // EAGAIN and EINTR are transient, so the loop polls again instead of ending.
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            onEnd_(n == 0 ? 0 : errno);
            return;
        }
        // A hang-up or error with nothing to read: POLLNVAL means the descriptor is not open and
        // is reported as EBADF, anything else as ENODEV.
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            onEnd_(fds[0].revents & POLLNVAL ? EBADF : ENODEV);
            return;
        }
    }
}

} // namespace tovaro
