// The Canon shutter: a one-time preparation (remote mode for the compact and EOS M bodies,
// the extended-status request, a capture destination with a card), then RemoteRelease, the
// EOS M full press, or the EOS half press, focus wait and full press, each press released.
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/text.h"
#include "ptp/canon_events.h"
#include "ptp/ptp_codes.h"
#include "tether/canon_codes.h"
#include "live_view/canon_live_view.h"
#include "tether/event_tether.h"

namespace tethra {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kAllInfoGroups = 0x1FFF;
constexpr auto kFocusLimit = 500ms;
constexpr auto kManualFocusLimit = 100ms;
constexpr auto kButtonLimit = 2000ms;
constexpr auto kPollStep = 50ms;
constexpr auto kLongestPoll = 200ms;
// Button states of the EOS M family: these two mean the camera is still at it.
constexpr std::uint16_t kButtonPressing = 2;
constexpr std::uint16_t kButtonHolding = 7;
constexpr std::uint16_t kButtonShot = 4;
constexpr std::string_view kFocused = "000000000101";
constexpr std::array<std::string_view, 2> kFocusFailed{"000000000200", "000000000000"};

std::string Code(std::uint16_t code) { return platform::HexText(code, 4); }

// The mode SetRemoteMode puts an EOS M family body in; nothing where it must not be sent.
std::optional<std::uint32_t> RemoteModeFor(const std::string& model) {
    if (model == "Canon PowerShot SX600 HS") return std::nullopt;
    if (model == "Canon PowerShot SX540 HS" || model == "Canon PowerShot G5 X") return 0x11;
    if (model == "Canon EOS M6 Mark II") return 1;
    return 0x15;
}

// The pauses between polls grow by 50 ms up to 200 ms and never pass the deadline.
Clock::Duration NextPause(Clock::Duration& step, Clock::Duration left) {
    step = std::min<Clock::Duration>(step + kPollStep, kLongestPoll);
    return std::min(left, step);
}

}  // namespace

std::optional<std::string> EventTether::CaptureCanon() {
    PrepareCanonRemote();
    PollEvents();
    {
        const std::lock_guard lock(propertyLock_);
        if (cameraStatus_ == canon::kStatusBusy) return "The camera is busy";
    }
    if (!Lists(canon::kRemoteReleaseOn)) return CaptureRemoteRelease();
    if (IsEosMFamily()) return CaptureEosM();
    return CaptureEos();
}

bool EventTether::IsEosMFamily() const {
    if (!Lists(canon::kSetRemoteMode)) return false;
    if (model_.starts_with("Canon EOS M")) return true;
    if (model_.starts_with("Canon PowerShot SX") || model_.starts_with("Canon PowerShot G") ||
        model_.starts_with("Canon Digital IXUS"))
        return Lists(canon::kRemoteReleaseOn);
    return false;
}

void EventTether::PrepareCanonRemote() {
    if (std::exchange(remotePrepared_, true)) return;
    PtpSession& session = *context_.session;
    if (IsEosMFamily()) {
        if (const std::optional<std::uint32_t> mode = RemoteModeFor(model_)) {
            if (const std::uint16_t code = session.Execute(canon::kSetRemoteMode, {*mode}).code;
                code != ptp::kResponseOk)
                Log("Canon SetRemoteMode(" + platform::HexText(*mode, 4) + ") -> " + Code(code));
        }
    }
    if (Lists(canon::kSetRequestOlcInfoGroup)) {
        if (const std::uint16_t code = session.Execute(canon::kSetRequestOlcInfoGroup, {kAllInfoGroups}).code;
            code != ptp::kResponseOk)
            Log("Canon SetRequestOLCInfoGroup -> " + Code(code));
    }
    PollEvents();
    SetCaptureDestination();
}

void EventTether::SetCaptureDestination() {
    std::optional<std::uint32_t> choice;
    {
        const std::lock_guard lock(propertyLock_);
        const auto current = propertyValues_.find(canon::kCaptureDestination);
        if (current == propertyValues_.end() || current->second != canon::kDestinationComputerOnly) return;
        if (const auto allowed = allowedValues_.find(canon::kCaptureDestination); allowed != allowedValues_.end()) {
            const auto other = std::find_if(allowed->second.begin(), allowed->second.end(),
                                            [](std::uint32_t value) { return value != canon::kDestinationComputerOnly; });
            if (other != allowed->second.end()) choice = *other;
        }
    }
    if (!choice) {
        Log("Canon saves remote shots to the computer only (no card?): they may not arrive");
        return;
    }
    if (const std::uint16_t code = SetCanonProperty(*context_.session, canon::kCaptureDestination, *choice);
        code != ptp::kResponseOk) {
        Log("Canon capture destination -> " + Code(code));
        return;
    }
    const std::lock_guard lock(propertyLock_);
    propertyValues_[canon::kCaptureDestination] = *choice;
}

std::optional<std::string> EventTether::CaptureRemoteRelease() {
    const PtpResult answer = context_.session->Execute(canon::kRemoteRelease);
    if (answer.code != ptp::kResponseOk) return "Canon EOS Capture failed (" + Code(answer.code) + ")";
    if (answer.params.empty()) return std::nullopt;
    const std::uint32_t reason = answer.params.front();
    // A PTP response code inside the answer.
    if ((reason & 0x7000) == 0x2000) return "Canon EOS Capture failed: " + Code(reason & 0xFFFF);
    const std::string refused = "Canon EOS Capture failed to release: ";
    switch (reason) {
        case 0: return std::nullopt;
        case 1: return refused + "Perhaps no focus?";
        case 3: return refused + "Perhaps mirror up?";
        case 7: return refused + "Perhaps no more memory on card?";
        case 8: return refused + "Card read-only?";
        default: return refused + "unknown error " + std::to_string(reason);
    }
}

std::uint16_t EventTether::Release(std::uint32_t press) {
    return context_.session->Execute(canon::kRemoteReleaseOff, {press}).code;
}

std::uint32_t EventTether::FieldLayoutRow() { return CachedPropertyValue(canon::kFieldLayoutVersion).value_or(0); }

std::optional<std::string> EventTether::CaptureEosM() {
    Clock& clock = *context_.clock;
    if (const std::uint16_t code = context_.session->Execute(canon::kRemoteReleaseOn, {canon::kEosMFullPress, 0}).code;
        code != ptp::kResponseOk)
        return "Canon EOS M Full-Press failed (" + Code(code) + ")";
    const Clock::TimePoint start = clock.now();
    Clock::Duration step{};
    std::uint16_t last = 0;
    for (bool settled = false; !settled && KeepGoing();) {
        const std::vector<std::uint8_t> block = PollEvents();
        for (const std::uint16_t state : CanonFieldRecord(block, FieldLayoutRow()).firstValues) {
            last = state;
            if (state != kButtonPressing && state != kButtonHolding) {
                settled = true;
                break;
            }
        }
        if (settled) break;
        const Clock::Duration elapsed = clock.now() - start;
        if (elapsed >= kButtonLimit) break;
        clock.sleepFor(NextPause(step, kButtonLimit - elapsed));
    }
    Release(canon::kEosMFullPress);
    PollEvents();
    if (last >= kButtonShot) return std::nullopt;
    return "Canon EOS M Capture failed: perhaps no focus?";
}

std::optional<std::string> EventTether::CaptureEos() {
    PtpSession& session = *context_.session;
    const bool manual = CachedPropertyValue(canon::kFocusMode) == canon::kManualFocus;
    if (const std::uint16_t code = session.Execute(canon::kRemoteReleaseOn, {canon::kHalfPress, 0}).code;
        code != ptp::kResponseOk)
        return "Canon EOS Half-Press failed (" + Code(code) + ")";
    if (WaitCanonFocus(manual)) {
        Release(canon::kHalfPress);
        return "Canon EOS Auto-Focus failed, could not capture";
    }
    if (const std::uint16_t code = session.Execute(canon::kRemoteReleaseOn, {canon::kFullPress, 0}).code;
        code != ptp::kResponseOk) {
        PollEvents();
        Release(canon::kHalfPress);
        PollEvents();
        return "Canon EOS Full-Press failed (" + Code(code) + ")";
    }
    const std::uint16_t full = Release(canon::kFullPress);
    PollEvents();
    const std::uint16_t half = Release(canon::kHalfPress);
    if (full != ptp::kResponseOk) return "Canon EOS Full-Release failed (" + Code(full) + ")";
    if (half != ptp::kResponseOk) return "Canon EOS Half-Release failed (" + Code(half) + ")";
    return std::nullopt;
}

bool EventTether::WaitCanonFocus(bool manual) {
    Clock& clock = *context_.clock;
    const Clock::TimePoint start = clock.now();
    Clock::Duration step{};
    for (;;) {
        if (!KeepGoing()) return false;
        const std::vector<std::uint8_t> block = PollEvents();
        bool focused = false;
        for (const std::string& text : CanonFieldRecord(block, FieldLayoutRow()).hexTexts) {
            if (text.find(kFocused) != std::string::npos) {
                focused = true;
                continue;
            }
            for (const std::string_view failed : kFocusFailed)
                if (text.find(failed) != std::string::npos) return true;
        }
        if (focused) return false;
        const Clock::Duration elapsed = clock.now() - start;
        if (manual && (CanonEventsPresent(block) || elapsed >= kManualFocusLimit)) return false;
        if (elapsed >= kFocusLimit) {
            Log("Canon: no focus report, shooting anyway");
            return false;
        }
        // No pause runs past the deadline that applies.
        clock.sleepFor(NextPause(step, (manual ? kManualFocusLimit : kFocusLimit) - elapsed));
    }
}

}  // namespace tethra
