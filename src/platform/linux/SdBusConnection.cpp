#include "platform/linux/SdBusConnection.h"

#include <systemd/sd-bus.h>

#include <cstring>

namespace tovaro {

namespace {

constexpr const char* noServer = "org.freedesktop.DBus.Error.NoServer";

// One sd_bus_error, freed once.
struct CallError {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    ~CallError() { sd_bus_error_free(&error); }
};

// One message reference, released once.
struct Message {
    sd_bus_message* message = nullptr;
    ~Message() { sd_bus_message_unref(message); }
};

} // namespace

void SdBusConnection::Closer::operator()(sd_bus* bus) const
{
    sd_bus_flush_close_unref(bus);
}

SdBusConnection::SdBusConnection(Bus bus, std::string address, std::chrono::milliseconds timeout)
    : bus_(bus)
    , address_(std::move(address))
    , timeout_(timeout)
{
}

SdBusConnection::~SdBusConnection() = default;

bool SdBusConnection::connect(Result& result)
{
    if (connection_ && sd_bus_is_open(connection_.get()) > 0) return true;
    connection_.reset();
    sd_bus* bus = nullptr;
    int r = 0;
    if (address_.empty()) {
        r = bus_ == Bus::system ? sd_bus_open_system(&bus) : sd_bus_open_user(&bus);
    } else {
        r = sd_bus_new(&bus);
        if (r >= 0) r = sd_bus_set_address(bus, address_.c_str());
        if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
        if (r >= 0) r = sd_bus_start(bus);
    }
    if (r < 0) {
        sd_bus_unref(bus);
        result.errorName = noServer;
        result.errorMessage = std::strerror(-r);
        return false;
    }
    connection_.reset(bus);
    sd_bus_set_method_call_timeout(bus, static_cast<uint64_t>(timeout_.count()) * 1000);
    return true;
}

SdBusConnection::Result SdBusConnection::ping(const std::string& destination, const std::string& path)
{
    Result result;
    if (!connect(result)) return result;
    CallError error;
    Message reply;
    const int r = sd_bus_call_method(connection_.get(), destination.c_str(), path.c_str(), "org.freedesktop.DBus.Peer",
        "Ping", &error.error, &reply.message, "");
    result.ok = r >= 0;
    if (!result.ok) {
        result.errorName = error.error.name ? error.error.name : noServer;
        result.errorMessage = error.error.message ? error.error.message : std::strerror(-r);
    }
    return result;
}

SdBusConnection::Result SdBusConnection::callWithStrings(const std::string& destination, const std::string& path,
    const std::string& interface, const std::string& member, const std::vector<std::string>& strings,
    const std::string& text)
{
    Result result;
    if (!connect(result)) return result;
    Message call;
    int r = sd_bus_message_new_method_call(
        connection_.get(), &call.message, destination.c_str(), path.c_str(), interface.c_str(), member.c_str());
    if (r >= 0) r = sd_bus_message_open_container(call.message, 'a', "s");
    for (const std::string& s : strings)
        if (r >= 0) r = sd_bus_message_append_basic(call.message, 's', s.c_str());
    if (r >= 0) r = sd_bus_message_close_container(call.message);
    if (r >= 0) r = sd_bus_message_append_basic(call.message, 's', text.c_str());
    CallError error;
    Message reply;
    if (r >= 0) r = sd_bus_call(connection_.get(), call.message, 0, &error.error, &reply.message);
    result.ok = r >= 0;
    if (!result.ok) {
        result.errorName = error.error.name ? error.error.name : noServer;
        result.errorMessage = error.error.message ? error.error.message : std::strerror(-r);
    }
    return result;
}

} // namespace tovaro
