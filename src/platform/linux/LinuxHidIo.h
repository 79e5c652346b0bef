#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

// The system calls the hidraw and evdev readers make on device nodes, so tests can hand them
// other descriptors (socket pairs fed with recorded reports) and answers. Every call may be made
// from any thread; the calls on one descriptor are made by its owner only.
class LinuxHidIo {
public:
    struct RawInfo {
        uint32_t bus = 0; // BUS_BLUETOOTH (5), BUS_USB (3), ...
        uint16_t vendor = 0;
        uint16_t product = 0;
        bool operator==(const RawInfo&) const = default;
    };

    virtual ~LinuxHidIo() = default;
    // A new descriptor, or minus the errno.
    virtual int open(const std::string& path, int flags) = 0;
    // HIDIOCGRAWINFO.
    virtual std::optional<RawInfo> rawInfo(int fd) = 0;
    // HIDIOCGRDESCSIZE and HIDIOCGRDESC.
    virtual std::optional<std::vector<uint8_t>> reportDescriptor(int fd) = 0;
    // EVIOCGNAME.
    virtual std::optional<std::string> evdevName(int fd) = 0;
    // EVIOCGBIT(type): the bit mask of the codes of `type` the node reports (0: the event types).
    virtual std::optional<std::vector<uint8_t>> evdevBits(int fd, unsigned type) = 0;
    // EVIOCGKEY: the bit mask of the keys that are down now.
    virtual std::optional<std::vector<uint8_t>> keysDown(int fd) = 0;
    // EVIOCGRAB: 0, or minus the errno.
    virtual int grab(int fd, bool exclusive) = 0;
};

// The real calls.
class SystemLinuxHidIo final : public LinuxHidIo {
public:
    int open(const std::string& path, int flags) override;
    std::optional<RawInfo> rawInfo(int fd) override;
    std::optional<std::vector<uint8_t>> reportDescriptor(int fd) override;
    std::optional<std::string> evdevName(int fd) override;
    std::optional<std::vector<uint8_t>> evdevBits(int fd, unsigned type) override;
    std::optional<std::vector<uint8_t>> keysDown(int fd) override;
    int grab(int fd, bool exclusive) override;
};

} // namespace tovaro
