/*
 * Implements a recording host. Its callback table sits at the start of a Record next to a pointer
 * back to the FakeHost, so the static callbacks recover their owner from the host reference the
 * driver passes. The callbacks append to the notification or request lists under the mutex, and
 * readers take copies under the same lock.
 */
#include "FakeHost.h"

#include <type_traits>

namespace tovaro::test {

FakeHost::FakeHost(bool acceptsChangeRequests)
    : record_{{propertiesChanged, nullptr, nullptr, nullptr, acceptsChangeRequests ? requestChange : nullptr}, this}
{
    static_assert(std::is_standard_layout_v<Record>);
}

FakeHost& FakeHost::owner(AudioServerPlugInHostRef host)
{
    // Only references from ref() may come here. The table is the first member of a standard-layout
    // Record, so its address is also the Record's address.
    return *reinterpret_cast<const Record*>(host)->owner;
}

OSStatus FakeHost::propertiesChanged(
    AudioServerPlugInHostRef host, AudioObjectID object, UInt32 count, const AudioObjectPropertyAddress* addresses)
{
    FakeHost& self = owner(host);
    std::lock_guard lock(self.mutex_);
    self.notifications_.push_back({object, {addresses, addresses + count}});
    return kAudioHardwareNoError;
}

OSStatus FakeHost::requestChange(AudioServerPlugInHostRef host, AudioObjectID device, UInt64 action, void* info)
{
    FakeHost& self = owner(host);
    std::lock_guard lock(self.mutex_);
    self.requests_.push_back({device, action, info});
    // Returns the status last set by setRequestStatus, so tests can make the host refuse a request
    // it has still recorded.
    return self.requestStatus_;
}

std::vector<FakeHost::Notification> FakeHost::notifications() const
{
    std::lock_guard lock(mutex_);
    return notifications_;
}

std::vector<FakeHost::ChangeRequest> FakeHost::changeRequests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void FakeHost::clear()
{
    std::lock_guard lock(mutex_);
    notifications_.clear();
    requests_.clear();
}

void FakeHost::setRequestStatus(OSStatus status)
{
    std::lock_guard lock(mutex_);
    requestStatus_ = status;
}

} // namespace tovaro::test
