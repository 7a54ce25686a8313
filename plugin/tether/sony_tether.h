#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tether/camera_tether.h"
#include "tether/save_retry.h"

namespace tethra {

// A Sony body whose USB connection is set to PC Remote: after Sony's four-step handshake
// the camera keeps every shot in a buffer whose count it reports among its properties;
// each is downloaded through the fixed handle of the oldest one, and the camera drops it
// from the buffer itself. The shutter is released by pressing and releasing its two
// button stages.
class SonyTether final : public CameraTether {
public:
    explicit SonyTether(TetherContext context);

    std::optional<std::string> Connect() override;
    void Run() override;
    // New shots and property changes wake the worker; a removed object does not.
    void OnEvent(const UsbDevice::Event& event) override;

private:
    bool PcRemoteHandshake();
    std::uint32_t CountPendingShots();
    // True when the shot was saved.
    bool DownloadPendingShot();
    std::string MadeUpShotName(std::uint16_t format) const;
    // A download failure is logged once until a shot is saved again.
    void LogDownloadFailure(const std::string& text);

    std::optional<std::string> SonyCapture();
    std::optional<std::string> ReleaseButtons(std::optional<std::string> error);
    std::uint16_t ControlDevice(std::uint16_t control, std::uint16_t value);
    // Bodies that take no remote shot in the first seconds after the handshake.
    bool NeedsSettling() const;

    bool counterWarned_ = false;
    std::string model_;
    Clock::TimePoint connectedAt_{};
    bool downloadFailureLogged_ = false;
    LocalSaveRetries localRetries_;
};

}  // namespace tethra
