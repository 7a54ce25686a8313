#include <utility>

#include "tether/camera_tether.h"
#include "tethra_plugin.h"

// The methods of "caprivo/camera". Each answers null for success or a text for failure,
// never a channel error; a name not known here gets the not-implemented reply.
namespace tethra {
namespace {

constexpr double kDefaultAspect = 1.5;

template <class T>
const T* argument(const channels::EncodableValue& arguments, std::string_view key) {
    const channels::EncodableValue* value = channels::findKey(arguments, key);
    return value ? value->as<T>() : nullptr;
}

}  // namespace

const std::map<std::string, TethraPlugin::MethodHandler, std::less<>>& TethraPlugin::Methods() {
    static const std::map<std::string, MethodHandler, std::less<>> methods{
        {"start", &TethraPlugin::Start},
        {"setDestination", &TethraPlugin::SetDestination},
        {"capture", &TethraPlugin::Capture},
        {"startLiveView", &TethraPlugin::StartLiveView},
        {"stopLiveView", &TethraPlugin::StopLiveView},
        {"videoInputs", &TethraPlugin::VideoInputs},
        {"startHdmi", &TethraPlugin::StartHdmi},
        {"stopHdmi", &TethraPlugin::StopHdmi},
    };
    return methods;
}

void TethraPlugin::HandleMethodCall(const channels::MethodCall& call, Result result) {
    // Every call may carry the folder, even one of a method not known here.
    ApplyDestination(call.arguments);
    const auto method = Methods().find(call.method);
    if (method == Methods().end()) {
        result->notImplemented();
        return;
    }
    (this->*method->second)(call.arguments, std::move(result));
}

void TethraPlugin::ApplyDestination(const channels::EncodableValue& arguments) {
    const auto* destination = argument<std::string>(arguments, "destination");
    if (!destination || destination->empty()) return;
    const std::lock_guard lock(stateMutex_);
    destinationFolder_ = *destination;
}

void TethraPlugin::Start(const channels::EncodableValue&, Result result) {
    {
        const std::lock_guard lock(stateMutex_);
        if (std::exchange(threadStarted_, true)) {
            result->success();
            return;
        }
    }
    Log("Waiting for camera over USB... saving to " + CurrentDestination());
    SendStatus("waiting");
    std::string error;
    if (!StartCameraThread(error)) {
        result->success(error);
        return;
    }
    result->success();
}

void TethraPlugin::SetDestination(const channels::EncodableValue&, Result result) {
    Log("Saving to " + CurrentDestination());
    result->success();
}

// The camera's worker is called without the plug-in's lock held.
std::shared_ptr<CameraTether> TethraPlugin::ReadyTether(std::string& notReadyText) {
    const std::lock_guard lock(stateMutex_);
    if (!currentTether_) notReadyText = sessionActive_ ? "The camera is not ready yet" : "No camera connected";
    return currentTether_;
}

void TethraPlugin::Capture(const channels::EncodableValue&, Result result) {
    std::string notReady;
    const auto tether = ReadyTether(notReady);
    if (!tether) {
        result->success(notReady);
        return;
    }
    tether->worker().RequestCapture(ReplyLater(std::move(result)));
}

void TethraPlugin::StartLiveView(const channels::EncodableValue&, Result result) {
    std::string notReady;
    const auto tether = ReadyTether(notReady);
    if (!tether) {
        result->success(notReady);
        return;
    }
    tether->worker().RequestStartLiveView(ReplyLater(std::move(result)));
}

void TethraPlugin::StopLiveView(const channels::EncodableValue&, Result result) {
    std::string notReady;
    if (const auto tether = ReadyTether(notReady)) tether->worker().RequestStopLiveView();
    result->success();
}

void TethraPlugin::VideoInputs(const channels::EncodableValue&, Result result) {
    channels::EncodableList inputs;
    for (const auto& input : captureCard_->ListVideoInputs())
        inputs.emplace_back(channels::EncodableMap{{"id", input.id}, {"name", input.name}});
    result->success(std::move(inputs));
}

void TethraPlugin::StartHdmi(const channels::EncodableValue& arguments, Result result) {
    const auto* id = argument<std::string>(arguments, "id");
    if (!id || id->empty()) {
        result->success("No capture card chosen");
        return;
    }
    const auto* aspect = argument<double>(arguments, "aspect");
    captureCard_->Start(*id, aspect ? *aspect : kDefaultAspect,
                        [this, done = ReplyLater(std::move(result))](const std::optional<std::string>& error) {
                            Log(error ? "HDMI live view: " + *error : "HDMI live view started");
                            done(error);
                        });
}

void TethraPlugin::StopHdmi(const channels::EncodableValue&, Result result) {
    captureCard_->Stop();
    result->success();
}

}  // namespace tethra
