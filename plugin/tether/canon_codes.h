#pragma once

#include <cstdint>

// Canon's EOS vendor codes: what the tether and its live view send and tell apart. The
// record types of the event blocks are the readers' (ptp/canon_events.h).
namespace tethra::canon {

// Operations.
inline constexpr std::uint16_t kRemoteRelease = 0x910F;
inline constexpr std::uint16_t kSetDevicePropValueEx = 0x9110;
inline constexpr std::uint16_t kSetRemoteMode = 0x9114;
inline constexpr std::uint16_t kSetEventMode = 0x9115;
inline constexpr std::uint16_t kGetEvent = 0x9116;
inline constexpr std::uint16_t kKeepDeviceOn = 0x911D;
inline constexpr std::uint16_t kRemoteReleaseOn = 0x9128;
inline constexpr std::uint16_t kRemoteReleaseOff = 0x9129;
inline constexpr std::uint16_t kSetRequestOlcInfoGroup = 0x913D;
inline constexpr std::uint16_t kGetViewFinderData = 0x9153;

// Device properties.
inline constexpr std::uint16_t kFocusMode = 0xD108;           // 3: manual focus
inline constexpr std::uint16_t kCaptureDestination = 0xD11C;  // 4: the computer only
inline constexpr std::uint16_t kFieldLayoutVersion = 0xD199;  // the row of the extended-status layout
inline constexpr std::uint16_t kEvfOutputDevice = 0xD1B0;     // 2: the computer
inline constexpr std::uint16_t kEvfMode = 0xD1B1;

inline constexpr std::uint32_t kDestinationComputerOnly = 4;
inline constexpr std::uint32_t kManualFocus = 3;
inline constexpr std::uint32_t kStatusBusy = 1;

// Presses of RemoteReleaseOn and RemoteReleaseOff.
inline constexpr std::uint32_t kHalfPress = 1;
inline constexpr std::uint32_t kFullPress = 2;
inline constexpr std::uint32_t kEosMFullPress = 3;

// Responses.
inline constexpr std::uint16_t kNotReady = 0xA102;

}  // namespace tethra::canon
