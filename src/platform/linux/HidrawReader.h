#pragma once

#include "core/FileDescriptor.h"

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace tovaro {

// Reads input reports from a hidraw descriptor on a thread of its own. Each read(2) is one
// report (with its report id first when the device numbers its reports); reads are as large as
// any report, so a report longer than the HID buffer arrives whole and is judged by its length.
// The end of the device (end of file, ENODEV, EIO, a hang-up or error on the descriptor) is
// reported once, with its errno (0 for end of file), and the thread ends.
//
// Threads: the callbacks run on the reader thread; the owner's thread constructs and destroys
// the reader, and the destructor returns only after the thread ended (so the callbacks and the
// descriptor are no longer used). The descriptor stays owned by the caller.
class HidrawReader {
public:
    static constexpr size_t readSize = 4096;

    HidrawReader(int fd, std::function<void(std::vector<uint8_t>)> onReport, std::function<void(int error)> onEnd);
    ~HidrawReader();
    HidrawReader(const HidrawReader&) = delete;
    HidrawReader& operator=(const HidrawReader&) = delete;

private:
    void run();

    int fd_;
    std::function<void(std::vector<uint8_t>)> onReport_;
    std::function<void(int)> onEnd_;
    FileDescriptor wake_; // eventfd: the owner wants the thread to end
    std::thread thread_;
};

} // namespace tovaro
