#pragma once

#include "macos/driver/PlatformAudio.h"

#include <string>

namespace tovaro::test {

// A plug-in library loaded the way the audio server loads one: dlopen, the named factory asked
// for the audio server plug-in type, then QueryInterface for the driver interface. Owns the
// library handle and the two references it obtained; releases both and unloads on destruction.
class LoadedPlugIn {
public:
    LoadedPlugIn(const std::string& path, const std::string& factoryName);
    ~LoadedPlugIn();
    LoadedPlugIn(const LoadedPlugIn&) = delete;
    LoadedPlugIn& operator=(const LoadedPlugIn&) = delete;

    // The plug-in built by this tree, loaded once per process: like the audio server, the tests
    // share one driver and bring it back to its defaults between tests.
    static LoadedPlugIn& built();

    bool ok() const { return driver_ != nullptr; }
    const std::string& error() const { return error_; }
    void* handle() const { return handle_; }
    // The factory as exported by the library.
    using Factory = void* (*)(CFAllocatorRef, CFUUIDRef);
    Factory factory() const { return factory_; }
    AudioServerPlugInDriverRef driver() const { return driver_; }
    const AudioServerPlugInDriverInterface& api() const { return **driver_; }

private:
    void* handle_ = nullptr;
    Factory factory_ = nullptr;
    void* fromFactory_ = nullptr;
    AudioServerPlugInDriverRef driver_ = nullptr;
    std::string error_;
};

} // namespace tovaro::test
