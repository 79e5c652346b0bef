#pragma once

#include <linux/uinput.h>

#include <memory>

namespace tovaro {

// The requests a uinput device is built with (ioctl(2) on its file descriptor). The real one
// passes them to the kernel; tests stand in for it, since machines without the uinput module
// cannot run the real one. Each returns 0 or the errno of the failure.
class UinputControl {
public:
    virtual ~UinputControl() = default;

    // UI_SET_EVBIT, UI_SET_KEYBIT, UI_SET_RELBIT with a code; UI_DEV_CREATE and UI_DEV_DESTROY
    // with 0.
    virtual int request(int fd, unsigned long request, int value) = 0;
    // UI_DEV_SETUP.
    virtual int setup(int fd, const uinput_setup& setup) = 0;

    static std::unique_ptr<UinputControl> kernel();
};

} // namespace tovaro
