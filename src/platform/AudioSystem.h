#pragma once

#include "platform/PlaybackStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

// One audio device of the machine, as the sound server lists it.
struct AudioDevice {
    // Stays the same for as long as the device exists, and when it goes and comes back: the
    // sound server's name of the source or sink (a device UID on macOS).
    std::string id;
    // What people read ("Desk Microphone").
    std::string description;
    // The device's own rate; 0 where the system does not say.
    double sampleRate = 0;
    // Not backed by hardware: a null sink, a loopback, an aggregate or remapped device.
    bool isVirtual = false;
    // An input that is the monitor of an output (what plays there), not a microphone.
    bool isMonitor = false;
    bool operator==(const AudioDevice&) const = default;
};

// A process other than this application that records.
struct AudioRecording {
    int32_t processId = 0; // 0 when the client did not say
    std::string application; // its binary or bundle id; may be empty
    std::string input; // the id of the input it records from; empty when unknown
    bool operator==(const AudioRecording&) const = default;
};

// The machine's audio as a sound-server client sees it: its inputs and outputs, the default
// input (which applications record from when they ask for no device), who records, and
// playback into an output device.
//
// Thread: main queue only, like every caller of it; the notifications come on the main queue
// too. Playback streams made here render on the audio thread (see PlaybackStream).
class AudioSystem {
public:
    virtual ~AudioSystem() = default;

    // Devices that record, in the system's order, monitors of outputs included (marked).
    virtual std::vector<AudioDevice> inputs() const = 0;
    // Devices that play, in the system's order.
    virtual std::vector<AudioDevice> outputs() const = 0;
    // The id of the default input; nullopt without one.
    virtual std::optional<std::string> defaultInput() const = 0;
    // Makes the input with that id the default; true when the system accepted. A successful
    // change shows in defaultInput() at once.
    virtual bool setDefaultInput(const std::string& id) = 0;
    // Who records now, this application left out; nullopt when the system does not tell.
    virtual std::optional<std::vector<AudioRecording>> recordings() const = 0;
    // A stopped stream that plays `format` into the output with that id, pulled by `render`;
    // nullptr when there is no such output or the format cannot be played there.
    virtual std::unique_ptr<PlaybackStream> openPlayback(
        const std::string& output, const PlaybackFormat& format, PlaybackStream::Render render)
        = 0;

    // Raised after the list of devices changed.
    std::function<void()> onDevicesChanged;
    // Raised after the default input changed: the new one, or nullopt for none.
    std::function<void(const std::optional<AudioDevice>& input)> onDefaultInputChanged;
};

} // namespace tovaro
