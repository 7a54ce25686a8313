#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "clock.h"
#include "live_view/live_view_source.h"
#include "ptp/ptp_session.h"

namespace tethra {

// SetDevicePropValueEx of one 32-bit property value; the camera's response code.
std::uint16_t SetCanonProperty(PtpSession& session, std::uint32_t property, std::uint32_t value);

// Live view of a Canon EOS body: the electronic viewfinder on, its picture sent to the
// computer, one GetViewFinderData a picture, the camera kept awake.
class CanonLiveView final : public LiveViewSource {
public:
    // `hasOperation`: the camera's ptp::DeviceInfo lists the operation. `cachedProperty`: the
    // tether's last known value of a property, from the camera's events.
    CanonLiveView(PtpSession& session, Clock& clock, std::function<bool(std::uint16_t)> hasOperation,
                  std::function<std::optional<std::uint32_t>(std::uint32_t)> cachedProperty);

    std::optional<std::string> Start() override;
    LiveViewFrame GrabFrame() override;
    void Stop() override;

private:
    PtpSession& session_;
    Clock& clock_;
    std::function<bool(std::uint16_t)> hasOperation_;
    std::function<std::optional<std::uint32_t>(std::uint32_t)> cachedProperty_;
    // The output device before Start sent the picture to the computer, to be given back.
    std::optional<std::uint32_t> savedOutputDevice_;
    Clock::TimePoint lastKeepAlive_{};
};

}  // namespace tethra
