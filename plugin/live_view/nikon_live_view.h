#pragma once

#include <cstdint>
#include <functional>

#include "clock.h"
#include "live_view/live_view_source.h"
#include "ptp/ptp_session.h"

namespace tethra {

// Live view of a Nikon body: StartLiveView, then one GetLiveViewImg a picture, whose
// first answer after every start is an old picture and is dropped.
class NikonLiveView final : public LiveViewSource {
public:
    // `hasProperty`: the camera's ptp::DeviceInfo lists the device property.
    NikonLiveView(PtpSession& session, Clock& clock, std::function<bool(std::uint16_t)> hasProperty);

    std::optional<std::string> Start() override;
    LiveViewFrame GrabFrame() override;
    void Stop() override;

private:
    // StartLiveView and the wait until the camera streams.
    std::optional<std::string> StartSequence();

    PtpSession& session_;
    Clock& clock_;
    std::function<bool(std::uint16_t)> hasProperty_;
    bool freshStart_ = false;
};

}  // namespace tethra
