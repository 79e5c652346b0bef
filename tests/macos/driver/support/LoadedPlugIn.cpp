/*
 * Loads a plug-in library in three steps, each stopping at the first failure with a message in
 * error_: dlopen, the exported factory asked for the plug-in type, then QueryInterface on what the
 * factory returned. The destructor undoes whichever steps succeeded, in reverse order. built()
 * keeps one loaded copy for the whole process.
 */
#include "LoadedPlugIn.h"

#include <dlfcn.h>

namespace tovaro::test {

LoadedPlugIn::LoadedPlugIn(const std::string& path, const std::string& factoryName)
{
    // RTLD_NOW resolves every symbol at load time, so a library with a missing symbol fails here
    // rather than at a later call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* message = dlerror();
        error_ = message ? message : "dlopen failed";
        return;
    }
    factory_ = reinterpret_cast<Factory>(dlsym(handle_, factoryName.c_str()));
    if (!factory_) {
        error_ = "no factory " + factoryName;
        return;
    }
    fromFactory_ = factory_(kCFAllocatorDefault, kAudioServerPlugInTypeUUID);
    if (!fromFactory_) {
        error_ = "the factory refused the plug-in type";
        return;
    }
    // The factory hands out an IUnknown; the host asks it for the driver interface.
    auto* unknown = static_cast<AudioServerPlugInDriverInterface**>(fromFactory_);
    void* driver = nullptr;
    HRESULT result
        = (*unknown)->QueryInterface(unknown, CFUUIDGetUUIDBytes(kAudioServerPlugInDriverInterfaceUUID), &driver);
    if (result != S_OK || !driver) {
        error_ = "QueryInterface refused the driver interface";
        return;
    }
    driver_ = static_cast<AudioServerPlugInDriverRef>(driver);
}

LoadedPlugIn::~LoadedPlugIn()
{
    // Both references are released before dlclose, because their code lives in the library being
    // unloaded.
    if (driver_) (*driver_)->Release(driver_);
    if (fromFactory_) {
        auto* unknown = static_cast<AudioServerPlugInDriverInterface**>(fromFactory_);
        (*unknown)->Release(unknown);
    }
    if (handle_) dlclose(handle_);
}

LoadedPlugIn& LoadedPlugIn::built()
{
    // A function-local static: built on the first call, shared by every later caller, and
    // destroyed at program exit.
    static LoadedPlugIn plugIn(VENDREL_PLUGIN_PATH, "VendrelVirtualMicCreate");
    return plugIn;
}

} // namespace tovaro::test
