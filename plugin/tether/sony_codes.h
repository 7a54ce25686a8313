#pragma once

#include <cstdint>

// Sony's vendor codes of PC Remote shooting.
namespace tethra::sony {

inline constexpr std::uint16_t kConnect = 0x9201;            // handshake steps 1, 2 and 4
inline constexpr std::uint16_t kGetExtDeviceInfo = 0x9202;   // handshake step 3
inline constexpr std::uint16_t kControlDevice = 0x9207;      // a control code as parameter, a u16 value as data
inline constexpr std::uint16_t kGetAllProperties = 0x9209;   // the all-properties block

inline constexpr std::uint16_t kHalfPress = 0xD2C1;
inline constexpr std::uint16_t kFullPress = 0xD2C2;
inline constexpr std::uint16_t kButtonDown = 2;
inline constexpr std::uint16_t kButtonUp = 1;

inline constexpr std::uint16_t kPendingShots = 0xD215;  // 16-bit; 0x8000 + the shots in the buffer
inline constexpr std::uint32_t kPendingShotsBase = 0x8000;
inline constexpr std::uint16_t kFocusIndication = 0xD213;
inline constexpr std::uint16_t kFocusMode = 0x500A;        // 1 manual
inline constexpr std::uint16_t kManualFocus = 1;

// The focus indication once focusing has ended, whether the camera found focus or not.
constexpr bool FocusEnded(std::uint32_t indication) { return indication == 2 || indication == 3; }

inline constexpr std::uint16_t kEventObjectAdded = 0xC201;
inline constexpr std::uint16_t kEventPropertyChanged = 0xC203;
inline constexpr std::uint16_t kEventCapturedToBuffer = 0xC204;

inline constexpr std::uint32_t kPendingShotHandle = 0xFFFFC001;  // the oldest shot in the buffer
inline constexpr std::uint32_t kLiveViewHandle = 0xFFFFC002;

}  // namespace tethra::sony
