#pragma once

#include "platform/CoreAudioTypes.h"

namespace tovaro {

// One instance of an output audio unit (kAudioUnitSubType_HALOutput): it plays what its render
// callback supplies into the output stream of one device. Every call returns the status
// CoreAudio would (noErr on success). Configure, then initialize(), then start(); tear down
// with stop(), uninitialize() and destruction (AudioComponentInstanceDispose).
//
// Thread: the owner's thread for every call. The render callback runs on the audio I/O thread
// while the unit is started; once stop() returns the callback is not running and is not called
// again.
class AudioOutputUnit {
public:
    virtual ~AudioOutputUnit() = default;

    // kAudioOutputUnitProperty_EnableIO: element 0 of the output scope is the output, element 1
    // of the input scope the input.
    virtual coreaudio::OSStatus setEnableIO(
        coreaudio::AudioUnitScope scope, coreaudio::AudioUnitElement element, bool enable)
        = 0;
    // kAudioOutputUnitProperty_CurrentDevice (global scope).
    virtual coreaudio::OSStatus setCurrentDevice(coreaudio::AudioObjectID device) = 0;
    // kAudioUnitProperty_StreamFormat.
    virtual coreaudio::OSStatus setStreamFormat(coreaudio::AudioUnitScope scope, coreaudio::AudioUnitElement element,
        const coreaudio::AudioStreamBasicDescription& format)
        = 0;
    // kAudioUnitProperty_SetRenderCallback.
    virtual coreaudio::OSStatus setRenderCallback(coreaudio::AudioUnitScope scope, coreaudio::AudioUnitElement element,
        coreaudio::AURenderCallback callback, void* refCon)
        = 0;
    // AudioUnitInitialize / AudioUnitUninitialize.
    virtual coreaudio::OSStatus initialize() = 0;
    virtual coreaudio::OSStatus uninitialize() = 0;
    // AudioOutputUnitStart / AudioOutputUnitStop.
    virtual coreaudio::OSStatus start() = 0;
    virtual coreaudio::OSStatus stop() = 0;
};

} // namespace tovaro
