#pragma once

#include "live_view/live_view_source.h"
#include "ptp/ptp_session.h"

namespace tethra {

// Live view of a Sony body in PC Remote: the viewfinder picture is always there as the
// object 0xFFFFC002, so there is nothing to start or stop.
class SonyLiveView final : public LiveViewSource {
public:
    explicit SonyLiveView(PtpSession& session) : session_(session) {}

    std::optional<std::string> Start() override { return std::nullopt; }
    LiveViewFrame GrabFrame() override;
    void Stop() override {}

private:
    PtpSession& session_;
};

}  // namespace tethra
