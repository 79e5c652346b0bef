/*
 * Connects to the D-Bus bus that carries BlueZ, does all bus traffic on one background thread, and
 * hands signals and replies back to the main queue as plain values. Main-queue calls wrap their
 * work as tasks, append them under the mutex and wake the thread through an eventfd. The thread
 * runs the tasks, lets the connection process pending traffic, then polls the connection's
 * descriptor together with the eventfd. Every result passes through `deliver`, which posts it to
 * the main queue behind a lifetime guard, so nothing reaches the owner after it ends. Before
 * connecting, a unix-socket address is probed directly so that refusal or absence gets a named
 * error.
 */
#include "platform/linux/BluezBus.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace tovaro {

namespace {

using VariantMap = std::map<std::string, sdbus::Variant>;
using InterfaceMap = std::map<std::string, VariantMap>;

constexpr const char* objectManagerInterface = "org.freedesktop.DBus.ObjectManager";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

// Every D-Bus integer type comes out as int64_t, so readers need only one integer case.
template <typename T> std::optional<BluezValue> asInteger(const sdbus::Variant& value)
{
    return static_cast<int64_t>(value.get<T>());
}

// Chooses the conversion by the variant's D-Bus signature: "o" becomes a plain string, "ao" a
// vector of strings, and any type not listed (dictionaries, structs, nested variants) gives
// nullopt.
std::optional<BluezValue> plain(const sdbus::Variant& value)
{
    const std::string type = value.peekValueType();
    if (type == "b") return value.get<bool>();
    if (type == "s") return value.get<std::string>();
    if (type == "o") return std::string(value.get<sdbus::ObjectPath>());
    if (type == "y") return asInteger<uint8_t>(value);
    if (type == "n") return asInteger<int16_t>(value);
    if (type == "q") return asInteger<uint16_t>(value);
    if (type == "i") return asInteger<int32_t>(value);
    if (type == "u") return asInteger<uint32_t>(value);
    if (type == "x") return asInteger<int64_t>(value);
    if (type == "t") return asInteger<uint64_t>(value);
    if (type == "as") return value.get<std::vector<std::string>>();
    if (type == "ao") {
        auto paths = value.get<std::vector<sdbus::ObjectPath>>();
        return std::vector<std::string>(paths.begin(), paths.end());
    }
    if (type == "ay") return value.get<std::vector<uint8_t>>();
    return std::nullopt;
}

// Properties of unconverted types are dropped, so a missing entry can mean either "not sent" or
// "of a type not read".
BluezProperties plain(const VariantMap& properties)
{
    BluezProperties result;
    for (const auto& [name, value] : properties) {
        if (auto converted = plain(value)) result.emplace(name, std::move(*converted));
    }
    return result;
}

// Each interface is kept even when all its properties were dropped, leaving an empty map that
// still records that the interface exists.
BluezInterfaces plain(const InterfaceMap& interfaces)
{
    BluezInterfaces result;
    for (const auto& [name, properties] : interfaces) result.emplace(name, plain(properties));
    return result;
}

BluezError errorOf(const sdbus::Error& error)
{
    return BluezError{error.getName(), error.getMessage()};
}

// A signal from BlueZ or the bus daemon as an event; absent for signals Tovaro does not read.
std::optional<BluezEvent> eventOf(sdbus::Message& message)
{
    const std::string interface = message.getInterfaceName();
    const std::string member = message.getMemberName();
    // Reading the arguments with >> throws sdbus::Error when the signature does not match; the
    // signal handler catches it and ignores the signal.
    if (interface == objectManagerInterface && member == "InterfacesAdded") {
        sdbus::ObjectPath path;
        InterfaceMap interfaces;
        message >> path >> interfaces;
        return bluezEvent::InterfacesAdded{path, plain(interfaces)};
    }
    if (interface == objectManagerInterface && member == "InterfacesRemoved") {
        sdbus::ObjectPath path;
        std::vector<std::string> interfaces;
        message >> path >> interfaces;
        return bluezEvent::InterfacesRemoved{path, interfaces};
    }
    if (interface == propertiesInterface && member == "PropertiesChanged") {
        std::string changedInterface;
        VariantMap changed;
        std::vector<std::string> invalidated;
        message >> changedInterface >> changed >> invalidated;
        return bluezEvent::PropertiesChanged{message.getPath(), changedInterface, plain(changed), invalidated};
    }
    if (interface == "org.freedesktop.DBus" && member == "NameOwnerChanged") {
        std::string name, oldOwner, newOwner;
        message >> name >> oldOwner >> newOwner;
        // A non-empty new owner means BlueZ's name has an owner again; an empty one means the
        // service left the bus.
        if (name != bluez::service) return std::nullopt;
        return bluezEvent::ServiceOwnerChanged{!newOwner.empty()};
    }
    return std::nullopt;
}

} // namespace

// Covers the bus daemon's refusal, BlueZ's own refusal, and the two names that `unreachable`
// builds from EACCES and EPERM.
bool BluezError::isAccessDenied() const
{
    return name == "org.freedesktop.DBus.Error.AccessDenied" || name == "org.bluez.Error.NotAuthorized"
        || name == "System.Error.EACCES" || name == "System.Error.EPERM";
}

// A set but empty environment variable counts as unset.
std::string BluezBus::systemBusAddress()
{
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (address && *address) return address;
    return "unix:path=/run/dbus/system_bus_socket";
}

// Only the first address of a ';'-separated list is read, and only if its transport is "unix:".
// The first "path" or "abstract" key decides the result, with %XX escapes decoded. For example,
// "unix:path=/run/dbus/system_bus_socket,guid=ab" gives "/run/dbus/system_bus_socket". An abstract
// name comes back with a leading NUL byte.
std::optional<std::string> BluezBus::unixSocketOf(const std::string& address)
{
    const std::string first = address.substr(0, address.find(';'));
    if (first.rfind("unix:", 0) != 0) return std::nullopt;
    size_t start = 5;
    while (start <= first.size()) {
        size_t end = first.find(',', start);
        if (end == std::string::npos) end = first.size();
        const std::string pair = first.substr(start, end - start);
        start = end + 1;
        const size_t equals = pair.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = pair.substr(0, equals);
        if (key != "path" && key != "abstract") continue;
        std::string value;
        const std::string raw = pair.substr(equals + 1);
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '%') {
                value += raw[i];
                continue;
            }
            // Two hex digits must follow each '%'. For "a%2Fb", i=1 decodes "2F" to '/', then i
            // becomes 3 and the loop resumes at 'b', giving "a/b". A trailing "%2" (i+2 equals the
            // size) returns nullopt.
            if (i + 2 >= raw.size() || !std::isxdigit(static_cast<unsigned char>(raw[i + 1]))
                || !std::isxdigit(static_cast<unsigned char>(raw[i + 2])))
                return std::nullopt;
            value += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        // An empty value ends the search with nullopt instead of trying the pairs after it.
        if (value.empty()) return std::nullopt;
        return key == "abstract" ? std::string(1, '\0') + value : value;
    }
    return std::nullopt;
}

// Returns nullopt when the address is not a unix socket or no probe socket could be made, leaving
// the real connection attempt to report any problem. A filesystem path must leave room for its
// terminating NUL in sun_path.
std::optional<BluezError> BluezBus::unreachable(const std::string& address)
{
    auto path = BluezBus::unixSocketOf(address);
    if (!path) return std::nullopt;
    sockaddr_un socketAddress{};
    socketAddress.sun_family = AF_UNIX;
    if (path->size() >= sizeof socketAddress.sun_path) return BluezError{"System.Error.ENAMETOOLONG", *path};
    std::memcpy(socketAddress.sun_path, path->data(), path->size());
    FileDescriptor probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!probe.valid()) return std::nullopt;
    // A filesystem path's length includes the NUL that the zeroed sockaddr already holds. An
    // abstract name starts with '\0' and is counted without a terminator. For example, a
    // 27-character path gives offsetof(sun_path) + 28.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path->size() + ((*path)[0] ? 1 : 0));
    if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&socketAddress), length) == 0) return std::nullopt;
    const int error = errno;
    // Any errno other than EACCES, EPERM or ENOENT is named ECONNREFUSED, but the message is still
    // strerror of the actual errno.
    const char* name = error == EACCES ? "System.Error.EACCES"
        : error == EPERM               ? "System.Error.EPERM"
        : error == ENOENT              ? "System.Error.ENOENT"
                                       : "System.Error.ECONNREFUSED";
    return BluezError{name, std::strerror(error)};
}

BluezBus::BluezBus(MainQueue& main, const std::string& address, EventHandler onEvent)
    : main_(main)
    , onEvent_(std::move(onEvent))
{
    // Made here, on the main queue, and only copied by the bus thread: the thread never reads
    // the lifetime itself while the owner may end it.
    deliverer_ = life_.guard([](const std::function<void()>& fn) { fn(); });
    // When the socket is unreachable, no connection or thread is made; later tasks are then
    // dropped by `enqueue`.
    if ((connectError_ = unreachable(address))) return;
    try {
        connection_ = sdbus::createSessionBusConnectionWithAddress(address);
        subscribe();
    } catch (const sdbus::Error& error) {
        // The match slots are dropped before the connection they were registered on.
        connectError_ = errorOf(error);
        matches_.clear();
        connection_.reset();
        return;
    }
    // The wake descriptor and the thread come last, so the thread starts with the connection and
    // its matches complete.
    wake_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    thread_ = std::thread([this] { runBusThread(); });
}

BluezBus::~BluezBus()
{
    // Ending the lifetime first makes any delivery already waiting on the main queue a no-op. The
    // thread is then told to stop and woken, and it is joined before the proxies, matches and
    // connection it uses are destroyed.
    life_.end();
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        const uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wake_.get(), &one, sizeof one);
        thread_.join();
    }
    proxies_.clear();
    matches_.clear();
    connection_.reset();
}

void BluezBus::subscribe()
{
    // Runs on the bus thread while the connection processes traffic; only the converted event
    // crosses to the main queue.
    auto handler = [this](sdbus::Message& message) {
        std::optional<BluezEvent> event;
        try {
            event = eventOf(message);
        } catch (const sdbus::Error&) {
            return; // a signal with unexpected arguments is not BlueZ's
        }
        if (event)
            deliver([this, event = std::move(*event)] {
                if (onEvent_) onEvent_(event);
            });
    };
    // BlueZ's signals are matched by sender, while NameOwnerChanged comes from the bus daemon
    // itself and is narrowed to BlueZ's name through arg0.
    const std::string fromBluez = std::string("type='signal',sender='") + bluez::service + "',";
    matches_.push_back(connection_->addMatch(fromBluez + "interface='" + objectManagerInterface + "'", handler));
    matches_.push_back(connection_->addMatch(
        fromBluez + "interface='" + propertiesInterface + "',member='PropertiesChanged'", handler));
    matches_.push_back(connection_->addMatch("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop."
                                             "DBus',member='NameOwnerChanged',arg0='"
            + std::string(bluez::service) + "'",
        handler));
}

void BluezBus::deliver(std::function<void()> fn)
{
    // Each post carries its own copy of the guarded deliverer, which checks the lifetime when it
    // runs on the main queue, not when the post is made.
    main_.post([guarded = deliverer_, fn = std::move(fn)]() mutable { guarded(fn); });
}

void BluezBus::enqueue(BusTask task)
{
    // A dropped task never calls its `done`, so callers get no answer at all rather than an error.
    if (!thread_.joinable()) return; // no connection: nothing is ever answered
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    const uint64_t one = 1;
    // Each write adds to the eventfd counter; a single read in the thread clears it, so several
    // enqueues cause one wake.
    [[maybe_unused]] auto written = ::write(wake_.get(), &one, sizeof one);
}

void BluezBus::runBusThread()
{
    for (;;) {
        std::vector<BusTask> tasks;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            // Tasks are taken out under the lock and run outside it, so the main queue can keep
            // enqueueing meanwhile.
            tasks.swap(tasks_);
        }
        try {
            for (auto& task : tasks) task();
            // processPendingRequest returns false once nothing is left to process.
            while (connection_->processPendingRequest()) { }
        } catch (const sdbus::Error& error) {
            // A bus error is reported once as BusLost, and the thread ends with `stopping_`
            // already set.
            deliver([this, reason = error.getMessage()] {
                if (onEvent_) onEvent_(bluezEvent::BusLost{reason});
            });
            std::unique_lock lock(mutex_);
            stopping_ = true;
            return;
        }
        const auto data = connection_->getEventLoopPollData();
        pollfd fds[2] = {{data.fd, data.events, 0}, {wake_.get(), POLLIN, 0}};
        // The timeout comes from sdbus. A failure of poll other than an interrupted call ends the
        // loop.
        if (::poll(fds, 2, data.getPollTimeout()) < 0 && errno != EINTR) return;
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] auto read = ::read(wake_.get(), &count, sizeof count);
        }
    }
}

// Proxies are made lazily, one per object path, and reused. They are only reached from tasks on
// the bus thread and cleared after the join.
sdbus::IProxy& BluezBus::proxy(const std::string& path)
{
    auto& slot = proxies_[path];
    if (!slot) slot = sdbus::createProxy(*connection_, bluez::service, path);
    return *slot;
}

// The reply callback runs on the bus thread. A call error or an undecodable reply delivers the
// error with an empty map; success delivers each object's interfaces converted.
void BluezBus::getManagedObjects(std::function<void(BluezResult, BluezObjectMap)> done)
{
    enqueue([this, done = std::move(done)] {
        auto fail
            = [this, done](const sdbus::Error& error) { deliver([done, error = errorOf(error)] { done(error, {}); }); };
        try {
            auto& root = proxy("/");
            auto method = root.createMethodCall(objectManagerInterface, "GetManagedObjects");
            (void)root.callMethod(method, [this, done, fail](sdbus::MethodReply& reply, const sdbus::Error* error) {
                if (error) return fail(*error);
                std::map<sdbus::ObjectPath, InterfaceMap> objects;
                try {
                    reply >> objects;
                } catch (const sdbus::Error& bad) {
                    return fail(bad);
                }
                BluezObjectMap result;
                for (const auto& [path, interfaces] : objects) result.emplace(path, plain(interfaces));
                deliver([done, result = std::move(result)] { done(std::nullopt, result); });
            });
        } catch (const sdbus::Error& error) {
            fail(error);
        }
    });
}

// Sends the method without arguments and ignores the reply's content; a null `done` means nothing
// is delivered.
void BluezBus::call(const std::string& path, const std::string& interface, const std::string& method,
    std::function<void(BluezResult)> done)
{
    enqueue([this, path, interface, method, done = std::move(done)] {
        auto finish = [this, done](BluezResult result) {
            if (done) deliver([done, result] { done(result); });
        };
        try {
            auto& target = proxy(path);
            auto message = target.createMethodCall(interface, method);
            (void)target.callMethod(message, [finish](sdbus::MethodReply&, const sdbus::Error* error) {
                finish(error ? BluezResult(errorOf(*error)) : std::nullopt);
            });
        } catch (const sdbus::Error& error) {
            finish(errorOf(error));
        }
    });
}

void BluezBus::writeValue(const std::string& path, const std::vector<uint8_t>& value, const std::string& type,
    std::function<void(BluezResult)> done)
{
    enqueue([this, path, value, type, done = std::move(done)] {
        auto finish = [this, done](BluezResult result) {
            if (done) deliver([done, result] { done(result); });
        };
        try {
            auto& target = proxy(path);
            auto message = target.createMethodCall(bluez::gattCharacteristicInterface, "WriteValue");
            // The payload goes as a byte array, and `type` goes as the "type" entry of the options
            // dictionary.
            message << value << VariantMap{{"type", sdbus::Variant(type)}};
            (void)target.callMethod(message, [finish](sdbus::MethodReply&, const sdbus::Error* error) {
                finish(error ? BluezResult(errorOf(*error)) : std::nullopt);
            });
        } catch (const sdbus::Error& error) {
            finish(errorOf(error));
        }
    });
}

void BluezBus::acquireNotify(
    const std::string& path, std::function<void(BluezResult, std::shared_ptr<FileDescriptor>, uint16_t)> done)
{
    enqueue([this, path, done = std::move(done)] {
        auto fail = [this, done](const sdbus::Error& error) {
            deliver([done, error = errorOf(error)] { done(error, nullptr, 0); });
        };
        try {
            auto& target = proxy(path);
            auto message = target.createMethodCall(bluez::gattCharacteristicInterface, "AcquireNotify");
            // AcquireNotify is called with an empty options dictionary.
            message << VariantMap{};
            (void)target.callMethod(message, [this, done, fail](sdbus::MethodReply& reply, const sdbus::Error* error) {
                if (error) return fail(*error);
                sdbus::UnixFd socket;
                uint16_t mtu = 0;
                try {
                    reply >> socket >> mtu;
                } catch (const sdbus::Error& bad) {
                    return fail(bad);
                }
                // release() takes the descriptor out of the UnixFd so it stays open, and the
                // shared FileDescriptor then owns it. On failure the callback gets a null socket
                // and an MTU of 0.
                auto owned = std::make_shared<FileDescriptor>(socket.release());
                deliver([done, owned, mtu] { done(std::nullopt, owned, mtu); });
            });
        } catch (const sdbus::Error& error) {
            fail(error);
        }
    });
}

} // namespace tovaro
