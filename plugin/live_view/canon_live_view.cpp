#include "live_view/canon_live_view.h"

#include <utility>

#include "platform/text.h"
#include "ptp/canon_events.h"
#include "ptp/ptp_codes.h"
#include "tether/canon_codes.h"

namespace tethra {
namespace {

using namespace std::chrono_literals;

constexpr auto kKeepAliveInterval = 10s;
constexpr std::uint32_t kEvfOn = 1;
constexpr std::uint32_t kOutputToComputer = 2;
constexpr std::uint32_t kViewFinderSize = 0x00200000;

std::string Code(std::uint16_t code) { return platform::HexText(code, 4); }

}  // namespace

std::uint16_t SetCanonProperty(PtpSession& session, std::uint32_t property, std::uint32_t value) {
    constexpr std::uint32_t kRecordSize = 12;
    std::vector<std::uint8_t> data;
    ptp::AppendU32(data, kRecordSize);
    ptp::AppendU32(data, property);
    ptp::AppendU32(data, value);
    return session.ExecuteWrite(canon::kSetDevicePropValueEx, {}, data).code;
}

CanonLiveView::CanonLiveView(PtpSession& session, Clock& clock, std::function<bool(std::uint16_t)> hasOperation,
                             std::function<std::optional<std::uint32_t>(std::uint32_t)> cachedProperty)
    : session_(session),
      clock_(clock),
      hasOperation_(std::move(hasOperation)),
      cachedProperty_(std::move(cachedProperty)) {}

std::optional<std::string> CanonLiveView::Start() {
    if (cachedProperty_(canon::kEvfMode) != kEvfOn) {
        const std::uint16_t code = SetCanonProperty(session_, canon::kEvfMode, kEvfOn);
        if (code != ptp::kResponseOk && code != ptp::kResponseDeviceBusy) return "Canon EVF mode -> " + Code(code);
    }
    const std::optional<std::uint32_t> output = cachedProperty_(canon::kEvfOutputDevice);
    // Any bit above the first: the picture goes to the computer already.
    if (output && (*output & ~1u) != 0) {
        lastKeepAlive_ = clock_.now();
        return std::nullopt;
    }
    if (const std::uint16_t code = SetCanonProperty(session_, canon::kEvfOutputDevice, kOutputToComputer);
        code != ptp::kResponseOk)
        return "Canon EVF output device -> " + Code(code);
    savedOutputDevice_ = output.value_or(0);
    lastKeepAlive_ = clock_.now();
    return std::nullopt;
}

LiveViewFrame CanonLiveView::GrabFrame() {
    const Clock::TimePoint now = clock_.now();
    if (hasOperation_(canon::kKeepDeviceOn) && now - lastKeepAlive_ > kKeepAliveInterval) {
        lastKeepAlive_ = now;
        session_.Execute(canon::kKeepDeviceOn);
    }
    const PtpResult answer = session_.ExecuteRead(canon::kGetViewFinderData, {kViewFinderSize, 0, 0});
    switch (answer.code) {
        case ptp::kResponseOk: {
            auto jpeg = CanonViewFinderJpeg(answer.data);
            if (!jpeg) return LiveViewFrame::Failure("no JPEG in Canon live view data");
            return LiveViewFrame::Picture(std::move(*jpeg));
        }
        case ptp::kResponseDeviceBusy:
        case canon::kNotReady: return LiveViewFrame::NoPicture();
        default: return LiveViewFrame::Failure("Canon GetViewFinderData -> " + Code(answer.code));
    }
}

void CanonLiveView::Stop() {
    // The viewfinder mode stays on.
    if (const auto saved = std::exchange(savedOutputDevice_, std::nullopt))
        SetCanonProperty(session_, canon::kEvfOutputDevice, *saved);
}

}  // namespace tethra
