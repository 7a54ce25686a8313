#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "live_view/fuji_live_view.h"
#include "tether/camera_tether.h"
#include "tether/save_retry.h"
#include "tether/shot_keys.h"

namespace tethra {

// A Fujifilm camera in USB tether shooting mode, and any camera whose maker is not known:
// new shots are found by listing the camera's objects (at every pass, after a change-list
// entry, a capture or an ObjectAdded event), saved into the destination folder and then
// deleted from the camera; the shutter is released through the capture-control property.
class FujiTether final : public CameraTether {
public:
    // `connectedOnce`: a camera was ready before in this run, so the photos on the card at
    // connection are offered. `savedShots`: the shots saved in this run, the plug-in's.
    FujiTether(TetherContext context, bool connectedOnce, ShotKeys& savedShots);

    std::optional<std::string> Connect() override;
    void Run() override;
    // Live view finds new shots through the listing of every pass instead.
    void OnEvent(const UsbDevice::Event& event) override;

private:
    void PollFujiChanges();
    void CheckNewShots(bool changed);
    void FetchNewObject(std::uint32_t handle);
    // After the shot was saved and announced: the camera's copy goes only once the file is
    // on the disk whole.
    void DeleteIfSafelyStored(std::uint32_t handle, const SaveResult& saved, std::uint32_t expectedSize);
    void NoteCameraRefusal(std::uint32_t handle, const std::string& name, std::uint16_t code);
    void DeleteFromCamera(std::uint32_t handle);
    std::optional<std::string> FujiCapture();
    std::optional<std::string> FocusAndShoot();
    std::optional<std::string> TriggerFuji(std::uint16_t value);
    std::optional<std::uint16_t> ReadAfStatus();
    void WaitForShotChange();
    std::uint16_t SetPropertyU16(std::uint16_t property, std::uint16_t value);

    bool connectedOnce_;
    ShotKeys& fujiFileNames_;
    FujiLiveView* liveView_;  // owned by the worker
    bool hasChangeList_ = false;
    bool pollEverySecond_ = true;
    bool recheck_ = false;
    std::optional<std::set<std::uint32_t>> knownHandles_;
    std::map<std::uint32_t, int> downloadFailures_;
    std::set<std::uint16_t> properties_;
    LocalSaveRetries localRetries_;
};

}  // namespace tethra
