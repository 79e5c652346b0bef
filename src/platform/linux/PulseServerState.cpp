#include "platform/linux/PulseServerState.h"

#include "platform/CoreAudioTypes.h"

namespace tovaro {

using namespace coreaudio;

uint32_t pulseTransportType(std::string_view bus, std::string_view api, std::string_view formFactor, bool hardware)
{
    const bool backedByHardware = hardware || !bus.empty() || api == "alsa" || api == "bluez5";
    if (!backedByHardware) return kAudioDeviceTransportTypeVirtual;
    if (bus == "usb") return kAudioDeviceTransportTypeUSB;
    if (bus == "bluetooth" || api == "bluez5") return kAudioDeviceTransportTypeBluetooth;
    if (bus == "firewire" || bus == "ieee1394") return kAudioDeviceTransportTypeFireWire;
    if (bus == "thunderbolt") return kAudioDeviceTransportTypeThunderbolt;
    if (formFactor == "internal" || bus == "platform") return kAudioDeviceTransportTypeBuiltIn;
    if (bus == "pci") return kAudioDeviceTransportTypePCI;
    return kAudioDeviceTransportTypeUnknown;
}

} // namespace tovaro
