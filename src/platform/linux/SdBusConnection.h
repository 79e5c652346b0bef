#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct sd_bus;

namespace tovaro {

// One connection to a D-Bus bus (sd-bus of libsystemd), for the few blocking calls the desktop
// backends make. Owns the connection; not thread-safe (each user keeps its own).
class SdBusConnection {
public:
    enum class Bus { system, session };
    // The outcome of a call: the error's D-Bus name when it failed (a failure to connect is
    // "org.freedesktop.DBus.Error.NoServer").
    struct Result {
        bool ok = false;
        std::string errorName;
        std::string errorMessage;
    };

    // Connects to `address` ("unix:path=..."), or to the bus the environment names when it is
    // empty. Calls wait at most `timeout`.
    SdBusConnection(Bus bus, std::string address, std::chrono::milliseconds timeout);
    ~SdBusConnection();
    SdBusConnection(const SdBusConnection&) = delete;
    SdBusConnection& operator=(const SdBusConnection&) = delete;

    // org.freedesktop.DBus.Peer.Ping of a bus name: does it answer?
    Result ping(const std::string& destination, const std::string& path);
    // A method taking an array of strings and a string (signature "ass"), returning nothing.
    Result callWithStrings(const std::string& destination, const std::string& path, const std::string& interface,
        const std::string& member, const std::vector<std::string>& strings, const std::string& text);

private:
    struct Closer {
        void operator()(sd_bus* bus) const;
    };
    // Connects when not connected; false with `result` filled when it cannot.
    bool connect(Result& result);

    Bus bus_;
    std::string address_;
    std::chrono::milliseconds timeout_;
    std::unique_ptr<sd_bus, Closer> connection_;
};

} // namespace tovaro
