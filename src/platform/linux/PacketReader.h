#pragma once

#include "core/FileDescriptor.h"

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace tovaro {

// Reads packets from a descriptor whose reads keep message boundaries (a hidraw node: one input
// report per read, with its report id first when the device numbers its reports; BlueZ's
// notification socket: one notification per read) on a thread of its own. Reads are as large
// as any packet, so a report longer than the HID buffer arrives whole and is judged by its
// length. The end of the descriptor (end of file, ENODEV, EIO, a hang-up or an error) is
// reported once, with its errno (0 for end of file), and the thread ends.
//
// Threads: the callbacks run on the reader thread; the owner's thread constructs and destroys
// the reader, and the destructor returns only after the thread ended (so the callbacks and the
// descriptor are no longer used). The descriptor stays owned by the caller.
class PacketReader {
public:
    static constexpr size_t readSize = 4096;

    PacketReader(int fd, std::function<void(std::vector<uint8_t>)> onPacket, std::function<void(int error)> onEnd);
    ~PacketReader();
    PacketReader(const PacketReader&) = delete;
    PacketReader& operator=(const PacketReader&) = delete;

private:
    void run();

    int fd_;
    std::function<void(std::vector<uint8_t>)> onPacket_;
    std::function<void(int)> onEnd_;
    FileDescriptor wake_; // eventfd: the owner wants the thread to end
    std::thread thread_;
};

} // namespace tovaro
