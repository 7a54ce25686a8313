#include "live_view/sony_live_view.h"

#include "platform/text.h"
#include "ptp/jpeg_finder.h"
#include "ptp/ptp_codes.h"
#include "tether/sony_codes.h"

namespace tethra {

LiveViewFrame SonyLiveView::GrabFrame() {
    // Only a missing object matters here; the picture is asked for whatever else it says.
    if (session_.ExecuteRead(ptp::kGetObjectInfo, {sony::kLiveViewHandle}).code == ptp::kResponseInvalidObjectHandle)
        return LiveViewFrame::NoPicture();
    const PtpResult picture = session_.ExecuteRead(ptp::kGetObject, {sony::kLiveViewHandle});
    if (picture.code == ptp::kResponseAccessDenied) return LiveViewFrame::NoPicture();
    if (picture.code != ptp::kResponseOk)
        return LiveViewFrame::Failure("Sony GetObject " + platform::HexText(sony::kLiveViewHandle, 8) + " -> " +
                                      platform::HexText(picture.code, 4));
    auto jpeg = SonyLiveViewJpeg(picture.data);
    if (!jpeg) return LiveViewFrame::Failure("no JPEG in Sony live view data");
    return LiveViewFrame::Picture(std::move(*jpeg));
}

}  // namespace tethra
