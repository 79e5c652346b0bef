#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tovaro {

// What the sound server holds that the audio port answers from, as libpulse reports it: plain
// values, copied from the loop thread to the main queue. Objects are keyed by the server's
// index; a device's name is its stable identity, its description what people read.
struct PulseServerState {
    struct Device {
        std::string name;
        std::string description;
        uint32_t rate = 0;
        bool isVirtual = false; // not backed by hardware
        bool isMonitor = false; // a source that is the monitor of a sink
        bool operator==(const Device&) const = default;
    };
    struct Client {
        int32_t pid = 0; // 0 when the client did not say
        std::string binary;
        bool operator==(const Client&) const = default;
    };
    struct Stream {
        uint32_t client = UINT32_MAX; // none: a stream of a module, not of a process
        uint32_t device = UINT32_MAX; // the index of its source (recordings) or sink (playbacks)
        bool corked = false;
        bool operator==(const Stream&) const = default;
    };

    bool connected = false;
    std::string serverName;
    std::string defaultSource;
    std::string defaultSink;
    std::map<uint32_t, Device> sources; // the servers' monitors of sinks included
    std::map<uint32_t, Device> sinks;
    std::map<uint32_t, Client> clients;
    std::map<uint32_t, Stream> sourceOutputs; // recordings
    std::map<uint32_t, Stream> sinkInputs; // playbacks

    bool operator==(const PulseServerState&) const = default;
};

// Whether a device is virtual (not backed by hardware: null sinks, remaps, filters), from its
// libpulse properties `device.bus` ("usb", "bluetooth", "pci", ...) and `device.api`, and
// whether the server flags it as hardware. PipeWire may leave the flag out of real devices.
bool pulseDeviceIsVirtual(std::string_view bus, std::string_view api, bool hardware);

} // namespace tovaro
