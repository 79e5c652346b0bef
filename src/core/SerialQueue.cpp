/*
 * Runs tasks one at a time on a worker thread started in the constructor. async appends to a deque
 * under the mutex and wakes the worker. loop pops each task and runs it outside the lock, so a
 * task may queue further tasks. The destructor sets stopping_; the worker exits only once the
 * deque is empty, and is then joined.
 */
#include "core/SerialQueue.h"

#include <cassert>

namespace tovaro {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), worker_([this] { loop(); }) {}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    worker_.join();
}

void SerialQueue::async(Task task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
}

void SerialQueue::sync(const Task& task)
{
    assert(!isCurrent() && "sync() on the queue's own thread would deadlock");
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    // The task captures locals by reference. That holds because sync does not return until `done`
    // is set, after the task has run.
    async([&] {
        task();
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

void SerialQueue::loop()
{
    while (true) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
            // A stop request alone does not end the loop: tasks queued before it still run.
            if (tasks_.empty()) return; // stopping and drained
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

} // namespace tovaro
