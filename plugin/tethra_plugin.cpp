#include "tethra_plugin.h"

#include <utility>

#include "channels/event_channel.h"
#include "device/usb_device.h"
#include "platform/folders.h"
#include "tether/camera_tether.h"

namespace tethra {
namespace {

constexpr const char* kMethodChannel = "caprivo/camera";
constexpr const char* kEventChannel = "caprivo/camera/events";

}  // namespace

TethraPlugin::TethraPlugin(channels::PluginRegistrar& registrar, PluginDevices devices)
    : registrar_(registrar),
      clock_(devices.clock),
      makeCameraFinder_(std::move(devices.makeCameraFinder)),
      startThread_(devices.startThread),
      pendingTasks_(registrar),
      events_(pendingTasks_),
      destinationFolder_(platform::DefaultDestination()) {
    captureCard_ = std::make_unique<CaptureCard>(
        std::move(devices.videoDevices), clock_, std::move(devices.startThread),
        [this](std::vector<std::uint8_t> jpeg) { SendHdmiFrame(std::move(jpeg)); },
        [this](const std::string& reason) { SendHdmiEnded(reason); });
}

TethraPlugin::~TethraPlugin() {
    captureCard_.reset();
    std::shared_ptr<CameraTether> tether;
    {
        const std::lock_guard lock(stateMutex_);
        stopRequested_ = true;
        tether = std::move(currentTether_);
        // Whatever the camera does, its transfer under way ends now.
        if (currentDevice_) currentDevice_->Cancel();
    }
    wakeSignal_.notify_all();
    if (tether) tether->worker().Wake();
    tether.reset();
    if (cameraThread_.joinable()) cameraThread_.join();
    // Calls and listens that come after this find no handler.
    channels::MethodChannel(registrar_.messenger(), kMethodChannel).setMethodCallHandler(nullptr);
    channels::EventChannel(registrar_.messenger(), kEventChannel).setStreamHandler(nullptr);
    // Replies still queued are released unanswered, events are lost.
    pendingTasks_.DiscardAll();
}

void TethraPlugin::Log(const std::string& text) {
    events_.SendEvent({{"type", "log"}, {"message", text}});
    logOutput_.Write(text);
}

void TethraPlugin::SendShot(const std::string& path) { events_.SendEvent({{"type", "shot"}, {"path", path}}); }

void TethraPlugin::SendLiveViewFrame(std::vector<std::uint8_t> jpeg) { events_.SendLiveViewFrame(std::move(jpeg)); }

void TethraPlugin::SendLiveViewEnded(const std::string& reason) {
    Log("Live view stopped: " + reason);
    events_.SendEvent({{"type", "liveview"}, {"active", false}, {"error", reason}});
}

void TethraPlugin::SendHdmiFrame(std::vector<std::uint8_t> jpeg) { events_.SendHdmiFrame(std::move(jpeg)); }

void TethraPlugin::SendHdmiEnded(const std::string& reason) {
    Log("HDMI live view stopped: " + reason);
    events_.SendEvent({{"type", "hdmi"}, {"active", false}, {"error", reason}});
}

void TethraPlugin::SendStatus(std::string_view status, std::string_view error, CameraTether* tether) {
    channels::EncodableMap event{{"type", "status"}, {"status", std::string(status)}};
    {
        const std::lock_guard lock(stateMutex_);
        if (!cameraName_.empty() && status != "waiting") event.emplace("name", cameraName_);
    }
    if (!error.empty()) event.emplace("error", std::string(error));
    if (tether) {
        auto addSupport = [&event](const char* key, std::int32_t state) {
            if (state != kSupportUnknown) event.emplace(key, state == kSupported);
        };
        addSupport("supportsLiveView", tether->worker().liveViewSupport);
        addSupport("canCapture", tether->worker().captureSupport);
    }
    events_.SendEvent(std::move(event));
}

std::string TethraPlugin::CurrentDestination() {
    const std::lock_guard lock(stateMutex_);
    return destinationFolder_;
}

TethraPlugin::Completion TethraPlugin::ReplyLater(Result result) {
    std::shared_ptr<channels::MethodResult> pending(std::move(result));
    return [this, pending](const std::optional<std::string>& error) {
        pendingTasks_.PostToPlatformThread([pending, error] {
            if (error) {
                pending->success(*error);
            } else {
                pending->success();
            }
        });
    };
}

TethraPlugin& TethraPlugin::RegisterWithRegistrar(channels::PluginRegistrar& registrar, PluginDevices devices) {
    auto plugin = std::make_unique<TethraPlugin>(registrar, std::move(devices));
    TethraPlugin& self = *plugin;
    channels::MethodChannel(registrar.messenger(), kMethodChannel)
        .setMethodCallHandler(
            [&self](const channels::MethodCall& call, std::unique_ptr<channels::MethodResult> result) {
                self.HandleMethodCall(call, std::move(result));
            });
    channels::EventChannel(registrar.messenger(), kEventChannel).setStreamHandler(self.events_.MakeStreamHandler());
    registrar.addPlugin(std::move(plugin));
    return self;
}

}  // namespace tethra
