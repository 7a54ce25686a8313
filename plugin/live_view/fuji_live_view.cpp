#include "live_view/fuji_live_view.h"

#include "platform/text.h"
#include "ptp/jpeg_finder.h"
#include "ptp/ptp_codes.h"
#include "tether/fuji_codes.h"

namespace tethra {
namespace {

using namespace std::chrono_literals;

constexpr int kStartAttempts = 15;
constexpr auto kBusyRetryDelay = 200ms;

std::string Code(std::uint16_t code) { return platform::HexText(code, 4); }
const std::string kHandleText = platform::HexText(fuji::kLiveViewHandle, 8);

}  // namespace

FujiLiveView::FujiLiveView(PtpSession& session, Clock& clock, std::function<bool()> keepGoing)
    : session_(session), clock_(clock), keepGoing_(std::move(keepGoing)) {}

std::optional<std::string> FujiLiveView::Start() {
    if (properties_.contains(fuji::kPriorityMode)) {
        std::vector<std::uint8_t> value;
        ptp::AppendU16(value, fuji::kPriorityPc);
        session_.ExecuteWrite(ptp::kSetDevicePropValue, {fuji::kPriorityMode}, value);
    }
    std::uint16_t code = 0;
    for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
        code = session_.Execute(ptp::kInitiateOpenCapture, {0, 0}).code;
        if (code == ptp::kResponseOk) {
            opened_ = true;
            return std::nullopt;
        }
        if (code != ptp::kResponseDeviceBusy) break;
        clock_.sleepFor(kBusyRetryDelay);
        if (!keepGoing_()) break;
    }
    return "Fujifilm InitiateOpenCapture -> " + Code(code);
}

LiveViewFrame FujiLiveView::GrabFrame() {
    const PtpResult info = session_.ExecuteRead(ptp::kGetObjectInfo, {fuji::kLiveViewHandle});
    if (info.code == ptp::kResponseInvalidObjectHandle) return LiveViewFrame::NoPicture();
    if (info.code != ptp::kResponseOk)
        return LiveViewFrame::Failure("Fujifilm GetObjectInfo " + kHandleText + " -> " + Code(info.code));
    const PtpResult picture = session_.ExecuteRead(ptp::kGetObject, {fuji::kLiveViewHandle});
    if (picture.code == ptp::kResponseAccessDenied || picture.code == ptp::kResponseDeviceBusy) return LiveViewFrame::NoPicture();
    if (picture.code != ptp::kResponseOk)
        return LiveViewFrame::Failure("Fujifilm GetObject " + kHandleText + " -> " + Code(picture.code));
    session_.Execute(ptp::kDeleteObject, {fuji::kLiveViewHandle, 0});
    auto jpeg = FindJpeg(picture.data, 0, picture.data.size());
    if (!jpeg) return LiveViewFrame::Failure("no JPEG in Fujifilm live view data");
    return LiveViewFrame::Picture(std::move(*jpeg));
}

void FujiLiveView::Stop() {
    if (!opened_) return;
    opened_ = false;
    if (session_.Execute(ptp::kTerminateOpenCapture, {0xFFFFFFFF}).code != ptp::kResponseOk)
        session_.Execute(ptp::kTerminateOpenCapture);
}

}  // namespace tethra
