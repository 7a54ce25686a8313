#pragma once

#include <cstdint>

// Standard PTP codes: the operations the tethers send through the session, and the
// responses and events the plug-in itself tells apart. Vendor codes belong to the tethers.
namespace ptp {

inline constexpr std::uint16_t kGetDeviceInfo = 0x1001;
inline constexpr std::uint16_t kOpenSession = 0x1002;
inline constexpr std::uint16_t kCloseSession = 0x1003;
inline constexpr std::uint16_t kGetObjectHandles = 0x1007;
inline constexpr std::uint16_t kGetObjectInfo = 0x1008;
inline constexpr std::uint16_t kGetObject = 0x1009;
inline constexpr std::uint16_t kDeleteObject = 0x100B;
inline constexpr std::uint16_t kInitiateCapture = 0x100E;
inline constexpr std::uint16_t kGetDevicePropValue = 0x1015;
inline constexpr std::uint16_t kSetDevicePropValue = 0x1016;
inline constexpr std::uint16_t kTerminateOpenCapture = 0x1018;
inline constexpr std::uint16_t kInitiateOpenCapture = 0x101C;

inline constexpr std::uint16_t kResponseOk = 0x2001;
inline constexpr std::uint16_t kResponseInvalidObjectHandle = 0x2009;
inline constexpr std::uint16_t kResponseAccessDenied = 0x200F;
inline constexpr std::uint16_t kResponseDeviceBusy = 0x2019;
inline constexpr std::uint16_t kResponseSessionAlreadyOpen = 0x201E;

inline constexpr std::uint16_t kEventObjectAdded = 0x4002;
inline constexpr std::uint16_t kFirstVendorEvent = 0xC000;

}  // namespace ptp
