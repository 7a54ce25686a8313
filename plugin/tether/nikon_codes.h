#pragma once

#include <cstdint>

// Nikon's vendor codes: what the tether and its live view send and tell apart.
namespace tethra::nikon {

// Operations.
inline constexpr std::uint16_t kGetEvent = 0x90C7;    // events, each with one u32 parameter
inline constexpr std::uint16_t kGetEventEx = 0x941C;  // events with a parameter count
inline constexpr std::uint16_t kChangeCameraMode = 0x90C2;
inline constexpr std::uint16_t kDeviceReady = 0x90C8;
inline constexpr std::uint16_t kInitiateCaptureRecInMedia = 0x9207;
inline constexpr std::uint16_t kStartLiveView = 0x9201;
inline constexpr std::uint16_t kEndLiveView = 0x9202;
inline constexpr std::uint16_t kGetLiveViewImg = 0x9203;

// Device properties.
inline constexpr std::uint16_t kLiveViewStatus = 0xD1A2;
inline constexpr std::uint16_t kLiveViewProhibitCondition = 0xD1A4;

// Responses.
inline constexpr std::uint16_t kParameterNotSupported = 0x2006;
inline constexpr std::uint16_t kStoreNotAvailable = 0x2013;
inline constexpr std::uint16_t kStoreFull = 0x200C;
inline constexpr std::uint16_t kNoCard = 0x2014;
inline constexpr std::uint16_t kOutOfFocus = 0xA002;
inline constexpr std::uint16_t kModeAccepted = 0xA003;  // ChangeCameraMode: as good as OK
inline constexpr std::uint16_t kInvalidStatus = 0xA004;
inline constexpr std::uint16_t kBulb = 0xA008;
inline constexpr std::uint16_t kMirrorUpSequence = 0xA009;
inline constexpr std::uint16_t kNotInLiveView = 0xA00B;
inline constexpr std::uint16_t kCardError = 0xA021;
inline constexpr std::uint16_t kCardUnformatted = 0xA022;
inline constexpr std::uint16_t kBusy = 0xA200;
inline constexpr std::uint16_t kReady = 0xA201;  // DeviceReady: as good as OK
inline constexpr std::uint16_t kCaptureBusy = 0xA207;

}  // namespace tethra::nikon
