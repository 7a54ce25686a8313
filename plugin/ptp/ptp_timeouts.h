#pragma once

#include <chrono>
#include <cstdint>

#include "camera_maker.h"
#include "ptp/ptp_codes.h"
#include "tether/canon_codes.h"
#include "tether/nikon_codes.h"
#include "tether/sony_codes.h"

// Every time-out of the USB PTP layer. A camera that exceeds one is treated as not
// answering; the session counts that as a failed operation.
namespace tethra::ptp_timeouts {

using namespace std::chrono_literals;

// Sending a command container and receiving the response container.
inline constexpr std::chrono::milliseconds kCommandTimeout = 5s;
inline constexpr std::chrono::milliseconds kResponseTimeout = 5s;
// Each chunk of a data phase: the phase fails after this long without progress.
inline constexpr std::chrono::milliseconds kDataProgressTimeout = 10s;
// The response of an operation during which the camera works (focus, exposure, saving).
inline constexpr std::chrono::milliseconds kLongOperationTimeout = 30s;
// How long a Nikon camera may stay busy storing a shot before the capture gives up
// waiting: a 30 s exposure and its noise-reduction pass of the same length.
inline constexpr std::chrono::milliseconds kNikonShotStoredLimit = 60s;
// Class requests to the still-image interface, and the wait for a cancelled
// transaction to settle.
inline constexpr std::chrono::milliseconds kControlTimeout = 5s;
inline constexpr std::chrono::milliseconds kBusyPollInterval = 100ms;
inline constexpr int kBusyPollAttempts = 30;

// Vendor operation codes mean different things to different makers, so the long
// operations are looked up by the maker of the camera as well.
constexpr std::chrono::milliseconds ResponseTimeoutFor(CameraVendor maker, std::uint16_t operationCode) {
    switch (operationCode) {
        case ptp::kInitiateCapture:
        case ptp::kInitiateOpenCapture: return kLongOperationTimeout;
        default: break;
    }
    switch (maker) {
        case CameraVendor::Sony:
            if (operationCode == sony::kControlDevice) return kLongOperationTimeout;
            break;
        case CameraVendor::Nikon:
            if (operationCode == nikon::kInitiateCaptureRecInMedia) return kLongOperationTimeout;
            break;
        case CameraVendor::Canon:
            if (operationCode == canon::kRemoteRelease || operationCode == canon::kRemoteReleaseOn ||
                operationCode == canon::kRemoteReleaseOff)
                return kLongOperationTimeout;
            break;
        case CameraVendor::Fujifilm:
        case CameraVendor::Other: break;
    }
    return kResponseTimeout;
}

}  // namespace tethra::ptp_timeouts
