#pragma once

#include "core/RawValue.h"

#include <array>
#include <optional>
#include <string_view>

namespace tovaro {

// State of the voice service connection. The raw value is the text shown to the user.
enum class ATVVConnectionState {
    idle, // monitor not started or stopped
    unauthorized, // Bluetooth permission denied, or Bluetooth LE unsupported
    bluetoothOff, // Bluetooth powered off
    searching, // waiting for or connecting to the remote's voice service
    ready, // notifications on the control characteristic are active
};

namespace atvvConnectionStateTexts {
inline constexpr std::string_view idle = "未启动";
inline constexpr std::string_view unauthorized = "未授权蓝牙";
inline constexpr std::string_view bluetoothOff = "蓝牙已关闭";
inline constexpr std::string_view searching = "等待连接…";
inline constexpr std::string_view ready = "已就绪 (ATVV)";
} // namespace atvvConnectionStateTexts

inline std::string_view rawValue(ATVVConnectionState state)
{
    namespace texts = atvvConnectionStateTexts;
    switch (state) {
    case ATVVConnectionState::idle:
        return texts::idle;
    case ATVVConnectionState::unauthorized:
        return texts::unauthorized;
    case ATVVConnectionState::bluetoothOff:
        return texts::bluetoothOff;
    case ATVVConnectionState::searching:
        return texts::searching;
    case ATVVConnectionState::ready:
        return texts::ready;
    }
    return texts::idle;
}

inline constexpr std::array<ATVVConnectionState, 5> allATVVConnectionStates{ATVVConnectionState::idle,
    ATVVConnectionState::unauthorized, ATVVConnectionState::bluetoothOff, ATVVConnectionState::searching,
    ATVVConnectionState::ready};

// Any other text names no state.
template <> inline std::span<const ATVVConnectionState> allCases<ATVVConnectionState>()
{
    return allATVVConnectionStates;
}

} // namespace tovaro
