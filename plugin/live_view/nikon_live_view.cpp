#include "live_view/nikon_live_view.h"

#include <utility>

#include "platform/text.h"
#include "ptp/jpeg_finder.h"
#include "ptp/nikon_events.h"
#include "ptp/ptp_codes.h"
#include "tether/nikon_codes.h"

namespace tethra {
namespace {

using namespace std::chrono_literals;

constexpr int kReadyQueries = 100;
constexpr auto kReadyWait = 20ms;

std::string Code(std::uint16_t code) { return platform::HexText(code, 4); }

}  // namespace

NikonLiveView::NikonLiveView(PtpSession& session, Clock& clock, std::function<bool(std::uint16_t)> hasProperty)
    : session_(session), clock_(clock), hasProperty_(std::move(hasProperty)) {}

std::optional<std::string> NikonLiveView::Start() {
    const PtpResult status = session_.ExecuteRead(ptp::kGetDevicePropValue, {nikon::kLiveViewStatus});
    const bool alreadyOn = status.code == ptp::kResponseOk && !status.data.empty() && status.data[0] != 0;
    if (!alreadyOn && hasProperty_(nikon::kLiveViewProhibitCondition)) {
        const PtpResult prohibit = session_.ExecuteRead(ptp::kGetDevicePropValue, {nikon::kLiveViewProhibitCondition});
        if (prohibit.code == ptp::kResponseOk && prohibit.data.size() >= 4)
            if (auto reason = LiveViewProhibitText(ptp::U32At(prohibit.data, 0))) return reason;
    }
    return StartSequence();
}

std::optional<std::string> NikonLiveView::StartSequence() {
    const std::uint16_t started = session_.Execute(nikon::kStartLiveView).code;
    if (started != ptp::kResponseOk && started != ptp::kResponseDeviceBusy)
        return "Nikon StartLiveView -> " + Code(started);
    std::uint16_t code = 0;
    for (int query = 0; query < kReadyQueries; ++query) {
        code = session_.Execute(nikon::kDeviceReady).code;
        if (code == nikon::kReady) {
            code = ptp::kResponseOk;
            break;
        }
        if (code != ptp::kResponseDeviceBusy && code != nikon::kBusy) break;
        clock_.sleepFor(kReadyWait);
    }
    if (code != ptp::kResponseOk) return "Nikon live view did not start (" + Code(code) + ")";
    freshStart_ = true;
    return std::nullopt;
}

LiveViewFrame NikonLiveView::GrabFrame() {
    PtpResult answer = session_.ExecuteRead(nikon::kGetLiveViewImg);
    switch (answer.code) {
        case ptp::kResponseOk: {
            if (std::exchange(freshStart_, false)) return LiveViewFrame::NoPicture();
            auto jpeg = FindJpeg(answer.data, 0, answer.data.size());
            if (!jpeg) return LiveViewFrame::Failure("no JPEG in Nikon live view data");
            return LiveViewFrame::Picture(std::move(*jpeg));
        }
        case ptp::kResponseDeviceBusy:
        case nikon::kInvalidStatus: return LiveViewFrame::NoPicture();
        case nikon::kNotInLiveView:
            // A shot ends live view on the camera: it starts again.
            if (auto error = StartSequence()) return LiveViewFrame::Failure(*error);
            return LiveViewFrame::NoPicture();
        default: return LiveViewFrame::Failure("Nikon GetLiveViewImg -> " + Code(answer.code));
    }
}

void NikonLiveView::Stop() {
    session_.Execute(nikon::kDeviceReady);
    session_.Execute(nikon::kEndLiveView);
}

}  // namespace tethra
