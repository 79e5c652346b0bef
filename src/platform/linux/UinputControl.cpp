#include "platform/linux/UinputControl.h"

#include <cerrno>
#include <sys/ioctl.h>

namespace tovaro {

namespace {

class KernelUinputControl final : public UinputControl {
public:
    int request(int fd, unsigned long request, int value) override
    {
        return ::ioctl(fd, request, value) < 0 ? errno : 0;
    }
    int setup(int fd, const uinput_setup& setup) override { return ::ioctl(fd, UI_DEV_SETUP, &setup) < 0 ? errno : 0; }
};

} // namespace

std::unique_ptr<UinputControl> UinputControl::kernel()
{
    return std::make_unique<KernelUinputControl>();
}

} // namespace tovaro
