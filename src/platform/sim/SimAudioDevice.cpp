/*
 * Builds the preset device descriptions by aggregate initialization, whose positional values are,
 * in order, name, uid, isVirtual, input stream count, output stream count, nominal sample rate and
 * loopback, with isMonitor left false. monitorOf instead derives a new input description from an
 * existing output.
 */
#include "platform/sim/SimAudioDevice.h"

namespace tovaro {

SimAudioDevice SimAudioDevice::builtInMicrophone()
{
    // One input stream and no output stream make this an input-only device, so it never appears in
    // the system's output list.
    return {"MacBook Pro Microphone", "BuiltInMicrophoneDevice", false, 1, 0, 48000, false};
}

SimAudioDevice SimAudioDevice::builtInSpeakers()
{
    return {"MacBook Pro Speakers", "BuiltInSpeakerDevice", false, 0, 1, 48000, false};
}

SimAudioDevice SimAudioDevice::usbMicrophone()
{
    // Its 44100 nominal rate differs from the other presets, so a unit or playback stream that
    // asks for 48000 on it is refused, because neither converts sample rates.
    return {"USB Microphone", "AppleUSBAudioEngine:Generic:USB Microphone:2100000:1", false, 1, 0, 44100, false};
}

SimAudioDevice SimAudioDevice::wirelessMicRx()
{
    return {"Wireless Mic Rx", "AppleUSBAudioEngine:Generic:Wireless Mic Rx:2200000:1", false, 1, 0, 48000, false};
}

SimAudioDevice SimAudioDevice::studioDisplay()
{
    return {"Studio Display Microphone", "AppleUSBAudioEngine:Apple Inc.:Studio Display:2300000:3", false, 1, 0, 48000,
        false};
}

SimAudioDevice SimAudioDevice::aggregateDevice()
{
    // It is virtual and has both directions, but with loopback false nothing played into it comes
    // back as input.
    return {"Aggregate Device", "~:AMS2_Aggregate:0", true, 1, 1, 48000, false};
}

SimAudioDevice SimAudioDevice::meetingAudio()
{
    return {"Meeting Audio", "MeetingAudioDevice_UID", true, 1, 1, 48000, false};
}

SimAudioDevice SimAudioDevice::vendrelRemoteMic()
{
    // Loopback true: loopbackInput returns what was played to this device's output.
    return {"Vendrel Remote Mic", "com.vendrel.audio.virtual-mic.device", true, 1, 1, 48000, true};
}

SimAudioDevice SimAudioDevice::blackHole2ch()
{
    return {"BlackHole 2ch", "BlackHole2ch_UID", true, 1, 1, 48000, true};
}

SimAudioDevice SimAudioDevice::blackHole16ch()
{
    return {"BlackHole 16ch", "BlackHole16ch_UID", true, 1, 1, 48000, true};
}

SimAudioDevice SimAudioDevice::builtInAnalogInput()
{
    return {"Built-in Audio Analog Stereo", "alsa_input.pci-0000_00_1f.3.analog-stereo", false, 1, 0, 48000, false};
}

SimAudioDevice SimAudioDevice::builtInAnalogOutput()
{
    return {"Built-in Audio Analog Stereo", "alsa_output.pci-0000_00_1f.3.analog-stereo", false, 0, 1, 48000, false};
}

SimAudioDevice SimAudioDevice::usbMicrophoneSource()
{
    return {"USB Microphone Mono", "alsa_input.usb-Generic_USB_Microphone-00.mono-fallback", false, 1, 0, 44100, false};
}

SimAudioDevice SimAudioDevice::monitorOf(const SimAudioDevice& output)
{
    // The description starts from the struct defaults, so outputStreams and loopback stay 0 and
    // false: a monitor is an input only and is not itself a loopback device.
    SimAudioDevice monitor;
    monitor.name = "Monitor of " + output.name;
    monitor.uid = output.uid + ".monitor";
    // The virtual flag and the rate come from the output, so a monitor of a 44100 output also
    // reports 44100.
    monitor.isVirtual = output.isVirtual;
    monitor.inputStreams = 1;
    monitor.nominalSampleRate = output.nominalSampleRate;
    monitor.isMonitor = true;
    return monitor;
}

} // namespace tovaro
