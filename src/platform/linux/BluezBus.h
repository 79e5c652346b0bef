#pragma once

#include "core/FileDescriptor.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "platform/linux/BluezObjects.h"

#include <sdbus-c++/sdbus-c++.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace tovaro {

// A D-Bus error as BlueZ or the bus daemon named it ("org.bluez.Error.Failed",
// "org.freedesktop.DBus.Error.AccessDenied", ...) with its message.
struct BluezError {
    std::string name;
    std::string message;
    bool isAccessDenied() const;
    bool operator==(const BluezError&) const = default;
};
using BluezResult = std::optional<BluezError>; // absent: success

// One change of BlueZ's objects or of its presence on the bus.
namespace bluezEvent {
struct InterfacesAdded {
    std::string path;
    BluezInterfaces interfaces;
};
struct InterfacesRemoved {
    std::string path;
    std::vector<std::string> interfaces;
};
struct PropertiesChanged {
    std::string path;
    std::string interface;
    BluezProperties changed;
    std::vector<std::string> invalidated;
};
// BlueZ's name got an owner (the daemon started) or lost it (it stopped).
struct ServiceOwnerChanged {
    bool present = false;
};
// The bus connection broke; nothing more arrives.
struct BusLost {
    std::string reason;
};
} // namespace bluezEvent
using BluezEvent = std::variant<bluezEvent::InterfacesAdded, bluezEvent::InterfacesRemoved,
    bluezEvent::PropertiesChanged, bluezEvent::ServiceOwnerChanged, bluezEvent::BusLost>;

// One client connection to the bus that carries BlueZ (the system bus), with a thread of its own
// that owns the connection: it sends the calls, receives their replies and BlueZ's signals, and
// hands everything to the main queue as plain values, in the order it arrived.
//
// Threads: the public functions are called on the main queue; every result and event is
// delivered there. The connection, its proxies and the match slots are touched only by the
// bus thread while it runs (before it starts and after it was joined, by the owner). The task
// list between them is guarded by `mutex_`.
class BluezBus {
public:
    using EventHandler = std::function<void(const BluezEvent&)>;

    // The system bus: DBUS_SYSTEM_BUS_ADDRESS, else the standard socket.
    static std::string systemBusAddress();
    // The socket a D-Bus address names first, when it is a "unix:" address with a "path" or an
    // "abstract" key (an abstract name starts with a NUL byte here); escapes (%XX) are decoded.
    // Absent for other transports and for malformed addresses.
    static std::optional<std::string> unixSocketOf(const std::string& address);
    // Whether the socket of a unix address takes connections: absent when it does or when the
    // address is of another kind. The bus library does not clean up after a connection that fails
    // to start, so whoever connects to an address finds an unreachable socket out with this first.
    static std::optional<BluezError> unreachable(const std::string& address);

    // Connects at once; a refused or missing bus shows in connectError() and nothing is ever
    // delivered then. `onEvent` runs on the main queue for every signal from BlueZ.
    BluezBus(MainQueue& main, const std::string& address, EventHandler onEvent);
    // Stops the bus thread (results still on their way are dropped) and closes the connection.
    ~BluezBus();
    BluezBus(const BluezBus&) = delete;
    BluezBus& operator=(const BluezBus&) = delete;

    const std::optional<BluezError>& connectError() const { return connectError_; }

    // org.freedesktop.DBus.ObjectManager.GetManagedObjects on BlueZ's root.
    void getManagedObjects(std::function<void(BluezResult, BluezObjectMap)> done);
    // A method without arguments and without a result (Connect, StartNotify, StopNotify).
    void call(const std::string& path, const std::string& interface, const std::string& method,
        std::function<void(BluezResult)> done = {});
    // GattCharacteristic1.WriteValue with the option "type" ("request" or "command").
    void writeValue(const std::string& path, const std::vector<uint8_t>& value, const std::string& type,
        std::function<void(BluezResult)> done = {});

    // GattCharacteristic1.AcquireNotify: a socket of which every read is one notification, and
    // the link's MTU. Closing the socket ends the notification session.
    void acquireNotify(const std::string& path,
        std::function<void(BluezResult, std::shared_ptr<FileDescriptor> socket, uint16_t mtu)> done);

private:
    using BusTask = std::function<void()>;

    void runBusThread();
    void enqueue(BusTask task);
    sdbus::IProxy& proxy(const std::string& path);
    // Bus thread: hands `fn` to the main queue, where it runs while this object lives.
    void deliver(std::function<void()> fn);
    void subscribe();

    MainQueue& main_;
    EventHandler onEvent_;
    std::optional<BluezError> connectError_;

    // Bus thread only while it runs.
    std::unique_ptr<sdbus::IConnection> connection_;
    std::vector<sdbus::Slot> matches_;
    std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies_;

    std::mutex mutex_; // guards tasks_ and stopping_
    std::vector<BusTask> tasks_;
    bool stopping_ = false;
    FileDescriptor wake_; // eventfd: tasks are waiting or the thread should stop
    std::thread thread_;

    Lifetime life_; // main queue: deliveries run only while the bus object lives
    // Made from life_ on the main queue; the bus thread only copies it into what it posts.
    std::function<void(const std::function<void()>&)> deliverer_;
};

} // namespace tovaro
