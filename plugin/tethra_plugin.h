#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "camera_events.h"
#include "capture/capture_card.h"
#include "channels/method_channel.h"
#include "channels/plugin_registrar.h"
#include "log_output.h"
#include "pending_tasks.h"
#include "plugin_devices.h"
#include "tether/shot_keys.h"
#include "thread_starter.h"

namespace tethra {

class CameraTether;
class UsbDevice;

// The camera plug-in: serves the method channel "caprivo/camera" and the event channel
// "caprivo/camera/events", searches for a camera on a thread of its own and streams a
// capture card. Owned by its registrar; method calls, listen and cancel come on the UI
// thread, and everything the application sees reaches it there.
class TethraPlugin final : public channels::Plugin {
public:
    // The completion of a request answered later: no text for success. Any thread; the
    // first call answers.
    using Completion = std::function<void(const std::optional<std::string>& error)>;

    // Makes the plug-in, installs its channel handlers on the registrar's messenger and
    // hands it to the registrar, which owns it from then on.
    static TethraPlugin& RegisterWithRegistrar(channels::PluginRegistrar& registrar, PluginDevices devices);

    TethraPlugin(channels::PluginRegistrar& registrar, PluginDevices devices);
    ~TethraPlugin() override;
    TethraPlugin(const TethraPlugin&) = delete;
    TethraPlugin& operator=(const TethraPlugin&) = delete;

    // Producers of events, callable from any thread.
    void Log(const std::string& text);
    void SendShot(const std::string& path);
    void SendLiveViewFrame(std::vector<std::uint8_t> jpeg);
    void SendLiveViewEnded(const std::string& reason);
    void SendHdmiFrame(std::vector<std::uint8_t> jpeg);
    void SendHdmiEnded(const std::string& reason);
    // "status" with "name" (the camera's, except for "waiting") and "error" when given;
    // with a tether, also what it has settled of live view and remote capture.
    void SendStatus(std::string_view status, std::string_view error = {}, CameraTether* tether = nullptr);

    // The folder shots are saved to, as it is now.
    std::string CurrentDestination();
    // A device came or went: the camera thread searches at once. Any thread.
    void WakeSearch();

    void HandleMethodCall(const channels::MethodCall& call, std::unique_ptr<channels::MethodResult> result);

private:
    using Result = std::unique_ptr<channels::MethodResult>;
    using MethodHandler = void (TethraPlugin::*)(const channels::EncodableValue& arguments, Result result);

    static const std::map<std::string, MethodHandler, std::less<>>& Methods();

    void ApplyDestination(const channels::EncodableValue& arguments);
    Completion ReplyLater(Result result);

    void Start(const channels::EncodableValue& arguments, Result result);
    void SetDestination(const channels::EncodableValue& arguments, Result result);
    void Capture(const channels::EncodableValue& arguments, Result result);
    void StartLiveView(const channels::EncodableValue& arguments, Result result);
    // The tether of the camera that is ready; none (and the text to answer) otherwise.
    std::shared_ptr<CameraTether> ReadyTether(std::string& notReadyText);
    void StopLiveView(const channels::EncodableValue& arguments, Result result);
    void VideoInputs(const channels::EncodableValue& arguments, Result result);
    void StartHdmi(const channels::EncodableValue& arguments, Result result);
    void StopHdmi(const channels::EncodableValue& arguments, Result result);

    // False, with the failure sent and the text set, when the thread cannot be made.
    bool StartCameraThread(std::string& error);
    void RunCameraThread();
    void RunCameraSession(CameraFinder& finder, const CameraInfo& info);
    // A session that got no further than the opened device.
    void EndFailedSession(const CameraInfo& info, const std::string& error);
    void SetCurrentDevice(std::shared_ptr<UsbDevice> device);
    void WaitForWake(Clock::Duration time);
    bool ShouldSkipDevice(const std::string& deviceId) const;
    void ForgetAbsentDevices(const std::vector<std::string>& present);

    channels::PluginRegistrar& registrar_;
    Clock& clock_;
    CameraFinderFactory makeCameraFinder_;
    StartThread startThread_;
    PendingTasks pendingTasks_;
    CameraEvents events_;
    std::unique_ptr<CaptureCard> captureCard_;

    std::mutex stateMutex_;               // guards what follows, up to cameraThread_
    std::condition_variable wakeSignal_;  // wakes the camera thread's wait between searches
    bool threadStarted_ = false;
    bool wakeRequested_ = false;
    std::atomic<bool> stopRequested_{false};  // written under stateMutex_
    std::string destinationFolder_;
    std::string cameraName_;      // reported with the status
    bool sessionActive_ = false;  // a camera was found and its session has not ended
    std::shared_ptr<CameraTether> currentTether_;  // while the camera is ready
    std::shared_ptr<UsbDevice> currentDevice_;     // while a camera is opened, so that stopping can cancel it
    std::thread cameraThread_;

    // The camera thread's own.
    std::map<std::string, int> failureCounts_;  // failed sessions per device id
    bool connectedOnce_ = false;                // a camera was ready in this run
    ShotKeys fujiFileNames_;                    // the shots saved in this run
    // Nikon and Canon shots whose download began and did not end with a saved file (the
    // camera unplugged meanwhile): the next connection's first listing takes them up.
    ShotKeys unsavedEventShots_;

    LogOutput logOutput_;
};

}  // namespace tethra
