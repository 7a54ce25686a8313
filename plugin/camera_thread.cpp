#include <algorithm>
#include <system_error>

#include "errno_name.h"
#include "tethra_plugin.h"

// The camera thread: searches for a camera every 2 s, or at once when a device comes or
// goes, until the plug-in is destroyed.
namespace tethra {
namespace {

constexpr auto kSearchInterval = std::chrono::milliseconds(2000);
// A device that failed this many sessions in a row is passed over while it stays present.
constexpr int kFailuresBeforeSkip = 3;

}  // namespace

bool TethraPlugin::StartCameraThread(std::string& error) {
    try {
        cameraThread_ = startThread_([this] { RunCameraThread(); });
        return true;
    } catch (const std::system_error& failure) {
        error = "Could not start the camera thread: " + ErrnoText(failure.code().value());
    }
    // A later start tries again.
    {
        const std::lock_guard lock(stateMutex_);
        threadStarted_ = false;
    }
    SendStatus("failed", error);
    return false;
}

void TethraPlugin::RunCameraThread() {
    const auto finder = makeCameraFinder_([this](const std::string& text) { Log(text); }, [this] { WakeSearch(); });
    if (!finder->Init()) {
        SendStatus("failed", "USB camera access is not available");
        return;
    }
    while (!stopRequested_) {
        CameraInfo info;
        const bool chosen = finder->FindCamera(info, [this](const std::string& id) { return ShouldSkipDevice(id); });
        ForgetAbsentDevices(finder->PresentDeviceIds());
        if (chosen) RunCameraSession(*finder, info);
        if (!stopRequested_) WaitForWake(kSearchInterval);
    }
}

void TethraPlugin::WaitForWake(Clock::Duration time) {
    std::unique_lock lock(stateMutex_);
    clock_.waitUntil(lock, wakeSignal_, clock_.now() + time, [this] { return stopRequested_ || wakeRequested_; });
    wakeRequested_ = false;
}

void TethraPlugin::WakeSearch() {
    {
        const std::lock_guard lock(stateMutex_);
        wakeRequested_ = true;
    }
    wakeSignal_.notify_all();
}

bool TethraPlugin::ShouldSkipDevice(const std::string& deviceId) const {
    const auto found = failureCounts_.find(deviceId);
    return found != failureCounts_.end() && found->second >= kFailuresBeforeSkip;
}

// A device that was unplugged starts again with no failures.
void TethraPlugin::ForgetAbsentDevices(const std::vector<std::string>& present) {
    std::erase_if(failureCounts_, [&present](const auto& entry) {
        return std::find(present.begin(), present.end(), entry.first) == present.end();
    });
}

}  // namespace tethra
