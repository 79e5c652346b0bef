#include "platform/qt/QtMainQueue.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace tovaro {

namespace {

constexpr double minimumInterval = 0.001;
// QTimer counts in int milliseconds; a task further away is re-armed when this wait ends.
constexpr double longestWait = 3600.0;

void makeNonBlocking(int fd)
{
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) < 0)
        throw std::runtime_error("main queue: cannot configure its wake-up pipe");
}

} // namespace

QtMainQueue::QtMainQueue()
    : owner_(std::this_thread::get_id())
{
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("main queue: cannot create its wake-up pipe");
    wakeRead_.reset(fds[0]);
    wakeWrite_.reset(fds[1]);
    makeNonBlocking(wakeRead_.get());
    makeNonBlocking(wakeWrite_.get());

    notifier_ = std::make_unique<QSocketNotifier>(wakeRead_.get(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { drain(); });
}

QtMainQueue::~QtMainQueue()
{
    // The notifier and timer go first so no drain starts while the schedule is torn down.
    timer_.reset();
    notifier_.reset();
    schedule_.clear();
}

Timer QtMainQueue::schedule(double due, double interval, Task task)
{
    Timer timer = schedule_.add(due, interval, std::move(task));
    requestWake();
    return timer;
}

void QtMainQueue::post(Task task)
{
    schedule(now(), 0, std::move(task)).detach();
}

Timer QtMainQueue::after(double seconds, Task task)
{
    return schedule(now() + std::max(seconds, 0.0), 0, std::move(task));
}

Timer QtMainQueue::every(double first, double interval, Task task)
{
    return schedule(now() + std::max(first, 0.0), std::max(interval, minimumInterval), std::move(task));
}

void QtMainQueue::requestWake()
{
    // One byte in the pipe is enough to bring the loop round; the flag keeps it from filling up.
    if (wakePending_.exchange(true)) return;
    const char byte = 1;
    while (::write(wakeWrite_.get(), &byte, 1) < 0 && errno == EINTR) { }
}

void QtMainQueue::drain()
{
    // The pipe is emptied before the flag is cleared. Cleared first, a task added in between
    // would write its byte and see it swallowed by this read, leaving the flag set with an empty
    // pipe: every later post from another thread would then wait for a timer to come round.
    // Emptied first, a byte written after the clear stays for the next pass, and a task added
    // before the clear is due by this pass's time.
    char buffer[64];
    while (::read(wakeRead_.get(), buffer, sizeof buffer) > 0) { }
    wakePending_.store(false);
    // Only what is due when the pass starts: a task that keeps re-posting itself runs once per
    // pass and leaves the loop free to handle its own events in between.
    const double passTime = now();
    while (auto entry = schedule_.popDue(passTime)) runScheduledEntry(schedule_, std::move(*entry), now());
    arm();
}

void QtMainQueue::arm()
{
    auto due = schedule_.nextDue();
    if (!due) {
        timer_->stop();
        return;
    }
    double wait = std::clamp(*due - now(), 0.0, longestWait);
    timer_->start(static_cast<int>(std::ceil(wait * 1000.0)));
}

} // namespace tovaro
