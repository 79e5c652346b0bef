#pragma once

#include <string_view>

namespace tovaro::atvv {

// GATT layout of the remote's voice service. UUID strings are in the canonical upper-case form;
// Bluetooth stacks compare them case-insensitively (see bleUUIDEquals in platform/BleCentral.h).
inline constexpr std::string_view serviceUUID = "AB5E0001-5A21-4F05-BC7D-AF01F617B664";
// Host -> remote: every command is written here.
inline constexpr std::string_view txCharUUID = "AB5E0002-5A21-4F05-BC7D-AF01F617B664";
// Remote -> host: notifications carry ADPCM audio.
inline constexpr std::string_view rxCharUUID = "AB5E0003-5A21-4F05-BC7D-AF01F617B664";
// Remote -> host: notifications carry control packets.
inline constexpr std::string_view ctlCharUUID = "AB5E0004-5A21-4F05-BC7D-AF01F617B664";

} // namespace tovaro::atvv
