// The Nikon shutter: computer control once per connection, DeviceReady before and after,
// then InitiateCaptureRecInMedia where the camera has it, else the standard InitiateCapture.
#include "platform/text.h"
#include "ptp/ptp_codes.h"
#include "ptp/ptp_timeouts.h"
#include "tether/event_tether.h"
#include "tether/nikon_codes.h"

namespace tethra {
namespace {

using namespace std::chrono_literals;

constexpr auto kReadyInterval = 100ms;
constexpr int kReadyChecksBeforeCapture = 3;
constexpr int kReadyChecksBeforeInMedia = 20;
constexpr int kReadyChecksAfterShot = 10000;
constexpr int kCaptureRetries = 10;
constexpr auto kCaptureRetryWait = 100ms;
constexpr int kInMediaRetries = 200;
constexpr auto kInMediaRetryWait = 2ms;
constexpr std::uint32_t kAnyCard = 0xFFFFFFFF;
constexpr std::uint32_t kAnyCardRetry = 0xFFFFFFFE;

bool Busy(std::uint16_t code) { return code == ptp::kResponseDeviceBusy || code == nikon::kBusy; }

}  // namespace

std::string NikonErrorText(const std::string& operation, std::uint16_t code) {
    const char* reason = nullptr;
    switch (code) {
        case nikon::kStoreFull: reason = "the card is full"; break;
        case nikon::kNoCard:
        case nikon::kStoreNotAvailable: reason = "no card"; break;
        case ptp::kResponseDeviceBusy:
        case nikon::kBusy: reason = "the camera is busy"; break;
        case nikon::kOutOfFocus: reason = "out of focus"; break;
        case nikon::kInvalidStatus: reason = "the camera is not ready (invalid status)"; break;
        case nikon::kBulb: reason = "the shutter speed is Bulb"; break;
        case nikon::kMirrorUpSequence: reason = "mirror-up sequence"; break;
        case nikon::kCardError:
        case nikon::kCardUnformatted: reason = "card error or unformatted card"; break;
        default: break;
    }
    return "Nikon " + operation + ": " + (reason ? std::string(reason) : platform::HexText(code, 4));
}

std::optional<std::string> EventTether::CaptureNikon() {
    PtpSession& session = *context_.session;
    if (!modeChanged_ && Lists(nikon::kChangeCameraMode)) {
        const std::uint16_t code = session.Execute(nikon::kChangeCameraMode, {1}).code;
        if (code != ptp::kResponseOk && code != nikon::kModeAccepted)
            return "Nikon ChangeCameraMode -> " + platform::HexText(code, 4);
        modeChanged_ = true;
    }
    if (Lists(nikon::kInitiateCaptureRecInMedia)) {
        PollEvents();
        if (const std::uint16_t ready = WaitDeviceReady(kReadyInterval, kReadyChecksBeforeInMedia);
            ready != ptp::kResponseOk)
            return NikonErrorText("DeviceReady", ready);
        PollEvents();
        return CaptureInMedia();
    }

    std::uint16_t code = 0;
    for (int remaining = kCaptureRetries; remaining >= 0 && KeepGoing(); --remaining) {
        if (Lists(nikon::kDeviceReady)) WaitDeviceReady(kReadyInterval, kReadyChecksBeforeCapture);
        code = session.Execute(ptp::kInitiateCapture, {0, 0}).code;
        if (code == ptp::kResponseOk) return std::nullopt;
        if (code != ptp::kResponseDeviceBusy && code != nikon::kInvalidStatus) break;
        context_.clock->sleepFor(kCaptureRetryWait);
    }
    return NikonErrorText("InitiateCapture", code);
}

std::optional<std::string> EventTether::CaptureInMedia() {
    PtpSession& session = *context_.session;
    for (int remaining = kInMediaRetries;; --remaining) {
        if (!KeepGoing()) return "The camera disconnected";
        auto send = [&](std::vector<std::uint32_t> params) {
            return session.Execute(nikon::kInitiateCaptureRecInMedia, params).code;
        };
        std::uint16_t code = singleParameterCapture_ ? send({kAnyCard}) : send({kAnyCard, 0});
        if (code == nikon::kParameterNotSupported && !singleParameterCapture_) {
            singleParameterCapture_ = true;
            code = send({kAnyCard});
        } else if (code == nikon::kInvalidStatus) {
            code = singleParameterCapture_ ? send({kAnyCardRetry, 0}) : send({kAnyCard});
        }

        if (code == ptp::kResponseOk) {
            // The photo arrives through the event queue or the card whenever it is stored;
            // the wait only keeps the camera from being asked for more meanwhile.
            const std::uint16_t ready = WaitDeviceReady(kReadyInterval, kReadyChecksAfterShot, ptp_timeouts::kNikonShotStoredLimit);
            if (ready == ptp::kResponseOk) return std::nullopt;
            return NikonErrorText("DeviceReady after the shot", ready);
        }
        const bool busy =
            code == ptp::kResponseDeviceBusy || code == nikon::kInvalidStatus || code == nikon::kCaptureBusy;
        if (!busy || remaining == 0) return NikonErrorText("InitiateCaptureRecInMedia", code);
        context_.clock->sleepFor(kInMediaRetryWait);
    }
}

std::uint16_t EventTether::WaitDeviceReady(Clock::Duration interval, int limit,
                                           std::optional<Clock::Duration> patience) {
    Clock& clock = *context_.clock;
    const Clock::TimePoint start = clock.now();
    std::uint16_t code = 0;
    for (int tries = 0; tries <= limit; ++tries) {
        if (!KeepGoing()) break;
        code = context_.session->Execute(nikon::kDeviceReady).code;
        if (code == nikon::kReady) return ptp::kResponseOk;
        if (!Busy(code)) return code;
        if (patience && clock.now() - start >= *patience) break;
        clock.sleepFor(interval);
    }
    return code;
}

}  // namespace tethra
