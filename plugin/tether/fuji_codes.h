#pragma once

#include <cstdint>

// Fujifilm's vendor codes of USB tether shooting.
namespace tethra::fuji {

inline constexpr std::uint16_t kPriorityMode = 0xD207;    // 16-bit; 2 while the computer drives the camera
inline constexpr std::uint16_t kCaptureControl = 0xD208;  // 16-bit; each value is fired by InitiateCapture
inline constexpr std::uint16_t kAutoFocusStatus = 0xD209;  // 1 still focusing, 3 failed, other values focused
inline constexpr std::uint16_t kChangeList = 0xD212;  // u16 count, then per entry a u16 property and a u32 value

inline constexpr std::uint16_t kPriorityPc = 2;
inline constexpr std::uint16_t kFocus = 0x0200;
inline constexpr std::uint16_t kShoot = 0x0304;
inline constexpr std::uint16_t kAfterFailedFocus = 0x0004;
inline constexpr std::uint16_t kFocusing = 1;
inline constexpr std::uint16_t kFocusFailed = 3;

inline constexpr std::uint16_t kAssociationFormat = 0x3001;  // a folder
inline constexpr std::uint32_t kLiveViewHandle = 0x80000001;  // the viewfinder picture, never a shot

}  // namespace tethra::fuji
