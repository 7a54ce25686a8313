#include <atomic>
#include <memory>

#include "device/usb_device.h"
#include "platform/text.h"
#include "ptp/ptp_session.h"
#include "tether/event_tether.h"
#include "tether/fuji_tether.h"
#include "tether/sony_tether.h"
#include "tethra_plugin.h"

// One camera session: open the chosen camera, connect its tether, serve it until the link
// ends, and report each step.
namespace tethra {
namespace {

constexpr const char* kDisconnected = "The camera disconnected";

// The one tether of a session, by the camera's maker; a maker not known is tried as a Fujifilm.
std::shared_ptr<CameraTether> MakeTether(CameraVendor vendor, TetherContext context, bool connectedOnce,
                                         ShotKeys& fujiFileNames, ShotKeys& unsavedEventShots) {
    switch (vendor) {
        case CameraVendor::Sony: return std::make_shared<SonyTether>(std::move(context));
        case CameraVendor::Nikon:
        case CameraVendor::Canon: return std::make_shared<EventTether>(vendor, std::move(context), unsavedEventShots);
        case CameraVendor::Fujifilm:
        case CameraVendor::Other: break;
    }
    return std::make_shared<FujiTether>(std::move(context), connectedOnce, fujiFileNames);
}

}  // namespace

void TethraPlugin::SetCurrentDevice(std::shared_ptr<UsbDevice> device) {
    const std::lock_guard lock(stateMutex_);
    currentDevice_ = std::move(device);
    if (currentDevice_ && stopRequested_) currentDevice_->Cancel();
}

void TethraPlugin::EndFailedSession(const CameraInfo& info, const std::string& error) {
    Log(error);
    ++failureCounts_[info.id];
    {
        const std::lock_guard lock(stateMutex_);
        sessionActive_ = false;
    }
    SendStatus("failed", error);
}

void TethraPlugin::RunCameraSession(CameraFinder& finder, const CameraInfo& info) {
    {
        const std::lock_guard lock(stateMutex_);
        cameraName_ = info.name.empty() ? "Camera" : info.name;
        sessionActive_ = true;
    }
    if (info.vendor == CameraVendor::Other)
        Log("Not a Fujifilm, Sony, Nikon or Canon camera (vendor " + platform::HexText(info.usbVendorId, 4) + ", " +
            info.manufacturer + "), trying anyway");
    SendStatus("connecting");

    const LogFunction log = [this](const std::string& text) { Log(text); };
    auto device = std::make_shared<UsbDevice>(finder.bus(), clock_, log);
    SetCurrentDevice(device);
    if (const std::string error = device->Open(info); !error.empty()) {
        SetCurrentDevice(nullptr);
        EndFailedSession(info, error);
        return;
    }

    auto session = std::make_shared<PtpSession>(device->transport(), log);
    auto disconnected = std::make_shared<std::atomic<bool>>(false);
    TetherContext context{session.get(),
                          log,
                          [this] { return CurrentDestination(); },
                          [this](const std::string& path) { SendShot(path); },
                          [this, disconnected] { return !stopRequested_ && !*disconnected; },
                          &clock_};
    std::shared_ptr<CameraTether> tether =
        MakeTether(info.vendor, context, connectedOnce_, fujiFileNames_, unsavedEventShots_);
    tether->worker().frameSink = [this](std::vector<std::uint8_t> jpeg) { SendLiveViewFrame(std::move(jpeg)); };
    tether->worker().liveViewEnded = [this](const std::string& reason) { SendLiveViewEnded(reason); };
    device->SubscribeEvents([tether, session, disconnected](const UsbDevice::Event& event) {
        if (event.kind != EventKind::DeviceRemoved) {
            tether->OnEvent(event);
            return;
        }
        *disconnected = true;
        session->alive = false;
        tether->worker().Wake();
    });

    const std::optional<std::string> name = tether->Connect();
    if (name && session->alive && !stopRequested_) {
        failureCounts_.erase(info.id);
        {
            const std::lock_guard lock(stateMutex_);
            cameraName_ = *name;
            currentTether_ = tether;
        }
        connectedOnce_ = true;
        Log("Connected to " + *name + ": take a photo");
        SendStatus("ready", {}, tether.get());
        tether->Run();
    } else if (!stopRequested_) {
        ++failureCounts_[info.id];
    }

    const bool liveViewWasOn = tether->worker().active;
    tether->worker().Close(kDisconnected);
    {
        const std::lock_guard lock(stateMutex_);
        currentTether_.reset();
        sessionActive_ = false;
    }
    device->Close();
    SetCurrentDevice(nullptr);
    if (stopRequested_) return;
    Log(*disconnected || session->deviceGone ? "Camera disconnected" : "Camera link ended");
    if (liveViewWasOn) events_.SendEvent({{"type", "liveview"}, {"active", false}, {"error", kDisconnected}});
    SendStatus("waiting");
}

}  // namespace tethra
