/*
 * Implements LinuxHidIo with the real open and ioctl calls on hidraw and evdev nodes. Each failure
 * becomes nullopt or a negated errno, so callers test one returned value instead of reading errno
 * themselves.
 */
#include "platform/linux/LinuxHidIo.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace tovaro {

int SystemLinuxHidIo::open(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    // errno is read straight after the failed open, before another call can change it; EACCES, for
    // example, comes back as -13.
    return fd >= 0 ? fd : -errno;
}

std::optional<LinuxHidIo::RawInfo> SystemLinuxHidIo::rawInfo(int fd)
{
    hidraw_devinfo info{};
    if (::ioctl(fd, HIDIOCGRAWINFO, &info) < 0) return std::nullopt;
    return RawInfo{info.bustype, static_cast<uint16_t>(info.vendor), static_cast<uint16_t>(info.product)};
}

std::optional<std::vector<uint8_t>> SystemLinuxHidIo::reportDescriptor(int fd)
{
    int size = 0;
    // The size the kernel reports is checked against HID_MAX_DESCRIPTOR_SIZE, the capacity of
    // descriptor.value, before it is used as the copy length.
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size < 0 || size > HID_MAX_DESCRIPTOR_SIZE) return std::nullopt;
    hidraw_report_descriptor descriptor{};
    descriptor.size = static_cast<uint32_t>(size);
    if (::ioctl(fd, HIDIOCGRDESC, &descriptor) < 0) return std::nullopt;
    return std::vector<uint8_t>(descriptor.value, descriptor.value + size);
}

std::optional<std::string> SystemLinuxHidIo::evdevName(int fd)
{
    char name[256] = {};
    // One byte is held back from the ioctl, so the zeroed buffer always ends in a terminator.
    if (::ioctl(fd, EVIOCGNAME(sizeof name - 1), name) < 0) return std::nullopt;
    return std::string(name);
}

std::optional<std::vector<uint8_t>> SystemLinuxHidIo::evdevBits(int fd, unsigned type)
{
    std::vector<uint8_t> bits((KEY_MAX + 7) / 8, 0);
    // The buffer is sized for key codes, the largest code space, so one size serves every event
    // type.
    const int length = ::ioctl(fd, EVIOCGBIT(type, bits.size()), bits.data());
    if (length < 0) return std::nullopt;
    // The ioctl returns how many bytes it filled, so the mask is cut to that length.
    bits.resize(static_cast<size_t>(length));
    return bits;
}

std::optional<std::vector<uint8_t>> SystemLinuxHidIo::keysDown(int fd)
{
    std::vector<uint8_t> bits((KEY_MAX + 7) / 8, 0);
    if (::ioctl(fd, EVIOCGKEY(bits.size()), bits.data()) < 0) return std::nullopt;
    return bits;
}

int SystemLinuxHidIo::grab(int fd, bool exclusive)
{
    return ::ioctl(fd, EVIOCGRAB, exclusive ? 1 : 0) < 0 ? -errno : 0;
}

} // namespace tovaro
