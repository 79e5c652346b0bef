#pragma once

#include <cstdint>
#include <string>

namespace tovaro {

// The description of one simulated audio device, with a few typical devices of a Mac and of a
// Linux desktop's sound server (whose UID is the server's name of the source or sink).
struct SimAudioDevice {
    std::string name;
    std::string uid;
    // Not backed by hardware (a virtual or aggregate device).
    bool isVirtual = false;
    uint32_t inputStreams = 0;
    uint32_t outputStreams = 0;
    double nominalSampleRate = 48000;
    // What is played into the output stream comes back on the input stream, as with the
    // virtual microphone's driver and BlackHole.
    bool loopback = false;
    // An input that is the monitor of an output, as a Linux sound server lists them.
    bool isMonitor = false;

    bool operator==(const SimAudioDevice&) const = default;

    static SimAudioDevice builtInMicrophone(); // "MacBook Pro Microphone", built-in, input only
    static SimAudioDevice builtInSpeakers(); // "MacBook Pro Speakers", built-in, output only
    static SimAudioDevice usbMicrophone(); // "USB Microphone", USB, input only, 44.1 kHz
    static SimAudioDevice wirelessMicRx(); // "Wireless Mic Rx", USB, input only
    static SimAudioDevice studioDisplay(); // "Studio Display Microphone", USB, input only
    static SimAudioDevice aggregateDevice(); // "Aggregate Device", aggregate, input and output
    static SimAudioDevice meetingAudio(); // "Meeting Audio", virtual (not a loopback bridge)
    static SimAudioDevice vendrelRemoteMic(); // "Vendrel Remote Mic", the virtual microphone
    static SimAudioDevice blackHole2ch(); // "BlackHole 2ch", loopback
    static SimAudioDevice blackHole16ch(); // "BlackHole 16ch", loopback

    // The sound server's names for the built-in card's input and output: both are described
    // "Built-in Audio Analog Stereo", as PulseAudio and PipeWire describe them.
    static SimAudioDevice builtInAnalogInput(); // input only
    static SimAudioDevice builtInAnalogOutput(); // output only
    static SimAudioDevice usbMicrophoneSource(); // "USB Microphone Mono", input only, 44.1 kHz
    // "Monitor of NAME", id "UID.monitor": the input that hears what plays on `output`.
    static SimAudioDevice monitorOf(const SimAudioDevice& output);
};

} // namespace tovaro
