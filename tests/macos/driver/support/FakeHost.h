#pragma once

#include "macos/driver/PlatformAudio.h"

#include <mutex>
#include <vector>

namespace tovaro::test {

// A recording stand-in for the audio server's side of the plug-in interface: it remembers every
// property-change notification and every configuration-change request, and answers requests
// with a chosen status. Thread-safe.
class FakeHost {
public:
    struct Notification {
        AudioObjectID object;
        std::vector<AudioObjectPropertyAddress> addresses;
    };
    struct ChangeRequest {
        AudioObjectID device;
        UInt64 action;
        void* info;
    };

    // Without change requests the host table has no RequestDeviceConfigurationChange.
    explicit FakeHost(bool acceptsChangeRequests = true);
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    AudioServerPlugInHostRef ref() const { return &record_.table; }

    std::vector<Notification> notifications() const;
    std::vector<ChangeRequest> changeRequests() const;
    void clear();
    void setRequestStatus(OSStatus status);

private:
    // The table first, so the host reference the driver passes back leads to its owner.
    struct Record {
        AudioServerPlugInHostInterface table;
        FakeHost* owner;
    };
    static FakeHost& owner(AudioServerPlugInHostRef host);
    static OSStatus propertiesChanged(
        AudioServerPlugInHostRef host, AudioObjectID object, UInt32 count, const AudioObjectPropertyAddress* addresses);
    static OSStatus requestChange(AudioServerPlugInHostRef host, AudioObjectID device, UInt64 action, void* info);

    Record record_;
    mutable std::mutex mutex_;
    std::vector<Notification> notifications_;
    std::vector<ChangeRequest> requests_;
    OSStatus requestStatus_ = kAudioHardwareNoError;
};

} // namespace tovaro::test

// For comparing recorded notifications (found by argument lookup in the global namespace).
inline bool operator==(const AudioObjectPropertyAddress& a, const AudioObjectPropertyAddress& b)
{
    return a.mSelector == b.mSelector && a.mScope == b.mScope && a.mElement == b.mElement;
}
