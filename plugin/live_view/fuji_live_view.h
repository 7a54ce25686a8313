#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include "clock.h"
#include "live_view/live_view_source.h"
#include "ptp/ptp_session.h"

namespace tethra {

// Live view of a Fujifilm body: open capture streams the viewfinder as the object
// 0x80000001, fetched and deleted once per picture.
class FujiLiveView final : public LiveViewSource {
public:
    // `keepGoing` ends the start's retries once the camera or the plug-in goes.
    FujiLiveView(PtpSession& session, Clock& clock, std::function<bool()> keepGoing);

    // The device properties the camera's ptp::DeviceInfo lists.
    void SetProperties(std::set<std::uint16_t> properties) { properties_ = std::move(properties); }

    std::optional<std::string> Start() override;
    LiveViewFrame GrabFrame() override;
    void Stop() override;

private:
    PtpSession& session_;
    Clock& clock_;
    std::function<bool()> keepGoing_;
    std::set<std::uint16_t> properties_;
    bool opened_ = false;
};

}  // namespace tethra
