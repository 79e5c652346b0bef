#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tovaro {

// A labelled serial queue on one worker thread: tasks run one at a time in submission order.
// The destructor runs the tasks already queued, then joins the worker.
class SerialQueue {
public:
    using Task = std::function<void()>;

    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    void async(Task task);
    // Runs the task on the worker and waits for it. Must not be called from the worker itself.
    void sync(const Task& task);
    bool isCurrent() const { return std::this_thread::get_id() == worker_.get_id(); }

private:
    void loop();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace tovaro
