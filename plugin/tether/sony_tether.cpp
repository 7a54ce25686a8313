#include "tether/sony_tether.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <vector>

#include "live_view/sony_live_view.h"
#include "platform/text.h"
#include "ptp/ptp_codes.h"
#include "ptp/sony_properties.h"
#include "tether/sony_codes.h"

namespace tethra {
namespace {

using namespace std::chrono_literals;

constexpr auto kPassWait = 1000ms;
constexpr int kHandshakeAttempts = 20;
constexpr auto kHandshakeRetryDelay = 500ms;
constexpr auto kSettleTime = 3000ms;
constexpr auto kFocusLimit = 1000ms;
constexpr auto kFocusPoll = 50ms;
constexpr std::uint16_t kJpegFormat = 0x3801;

struct HandshakeStep {
    std::uint16_t operation;
    std::vector<std::uint32_t> params;
};

const std::array<HandshakeStep, 4> kHandshake{{
    {sony::kConnect, {1, 0, 0}},
    {sony::kConnect, {2, 0, 0}},
    {sony::kGetExtDeviceInfo, {200}},
    {sony::kConnect, {3, 0, 0}},
}};

// Bodies that refuse a remote shot for a moment after the handshake; matched exactly.
constexpr std::array<std::string_view, 13> kPcRemoteSettleModels{
    "ZV-E10",   "ZV-1",     "DSC-RX100M7", "ILCE-7RM4", "ILCE-7RM4A", "DSC-RX0M2", "ILCE-7M3",
    "ILCE-7SM3", "ILCE-7M4", "ILCE-7M5",    "ILCE-9M2",  "ILCE-1",     "ILCE-7C"};

std::string Code(std::uint16_t code) { return platform::HexText(code, 4); }

}  // namespace

SonyTether::SonyTether(TetherContext context)
    : CameraTether(std::move(context)), localRetries_(*context_.clock) {
    worker_.source = std::make_unique<SonyLiveView>(*context_.session);
    worker_.remoteCapture = [this] { return SonyCapture(); };
}

std::optional<std::string> SonyTether::Connect() {
    const PtpResult answer = context_.session->ExecuteRead(ptp::kGetDeviceInfo);
    if (answer.code != ptp::kResponseOk) {
        Log("GetDeviceInfo -> " + Code(answer.code));
        return std::nullopt;
    }
    const ptp::DeviceInfo info = ptp::ParseDeviceInfo(answer.data);
    Log("PTP vendor " + platform::HexText(info.vendorExtensionId, 8) + " \"" +
        platform::ToUtf8(info.vendorExtensionDesc) + "\", " + std::to_string(info.operations.size()) + " ops");
    if (!PcRemoteHandshake()) return std::nullopt;

    // Only the camera in remote mode tells what it can do.
    const PtpResult remote = context_.session->ExecuteRead(ptp::kGetDeviceInfo);
    if (remote.code == ptp::kResponseOk) {
        const ptp::DeviceInfo remoteInfo = ptp::ParseDeviceInfo(remote.data);
        model_ = platform::ToUtf8(remoteInfo.model);
        const bool canCapture = remoteInfo.operations.contains(sony::kControlDevice);
        worker_.captureSupport.exchange(canCapture ? kSupported : kUnsupported);
        if (!canCapture) Log("Sony " + model_ + ": no SDIO ControlDevice, no remote capture");
    } else {
        Log("Sony GetDeviceInfo -> " + Code(remote.code) + "; assuming remote capture works");
        worker_.captureSupport.exchange(kSupported);
    }
    return ptp::DisplayName(info);
}

bool SonyTether::PcRemoteHandshake() {
    for (std::size_t step = 0; step < kHandshake.size(); ++step) {
        const HandshakeStep& request = kHandshake[step];
        for (int sent = 1;; ++sent) {
            const std::uint16_t code = context_.session->ExecuteRead(request.operation, request.params).code;
            if (code == ptp::kResponseOk) break;
            if (!context_.session->alive || sent >= kHandshakeAttempts || !SleepWhileRunning(kHandshakeRetryDelay)) {
                worker_.liveViewSupport.exchange(kUnsupported);
                Log("Sony PC Remote handshake failed at step " + std::to_string(step + 1) + "/4 (" + Code(code) +
                    "). Is USB Connection set to PC Remote?");
                return false;
            }
        }
    }
    connectedAt_ = context_.clock->now();
    Log("Sony PC Remote connected");
    worker_.liveViewSupport.exchange(kSupported);
    return true;
}

void SonyTether::Run() {
    while (KeepGoing()) {
        // A shot that could not be saved ends the pass, so that requests and live view are
        // served before it is tried again.
        while (KeepGoing() && !localRetries_.Waiting(sony::kPendingShotHandle) && CountPendingShots() > 0)
            if (!DownloadPendingShot()) break;
        worker_.WaitAndServe(kPassWait, [this] { return KeepGoing(); });
    }
}

void SonyTether::OnEvent(const UsbDevice::Event& event) {
    const bool wakes = event.kind == EventKind::ObjectAdded ||
                       (event.kind == EventKind::VendorEvent &&
                        (event.code == sony::kEventObjectAdded || event.code == sony::kEventPropertyChanged ||
                         event.code == sony::kEventCapturedToBuffer));
    if (wakes) worker_.Wake();
}

std::uint32_t SonyTether::CountPendingShots() {
    const PtpResult answer = context_.session->ExecuteRead(sony::kGetAllProperties);
    if (answer.code != ptp::kResponseOk) return 0;
    const std::optional<std::uint32_t> pending = SonyPendingShots(answer.data);
    if (!pending && !counterWarned_) {
        counterWarned_ = true;
        Log("Sony: no shot counter (0xD215) in " + std::to_string(answer.data.size()) + " bytes of properties");
    }
    return pending.value_or(0);
}

void SonyTether::LogDownloadFailure(const std::string& text) {
    if (!downloadFailureLogged_) Log(text);
    downloadFailureLogged_ = true;
}

std::string SonyTether::MadeUpShotName(std::uint16_t format) const {
    const std::time_t now = std::chrono::system_clock::to_time_t(context_.clock->wallTime());
    std::tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::snprintf(name, sizeof name, "SONY_%04u%02u%02u_%02u%02u%02u", static_cast<unsigned>(local.tm_year + 1900),
                  static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday),
                  static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                  static_cast<unsigned>(local.tm_sec));
    return std::string(name) + (format == kJpegFormat ? ".JPG" : ".ARW");
}

bool SonyTether::DownloadPendingShot() {
    const std::uint32_t handle = sony::kPendingShotHandle;
    const PtpResult answer = context_.session->ExecuteRead(ptp::kGetObjectInfo, {handle});
    if (answer.code != ptp::kResponseOk) {
        LogDownloadFailure("Sony GetObjectInfo -> " + Code(answer.code));
        return false;
    }
    const ptp::ObjectInfo info = ptp::ParseObjectInfo(answer.data);
    const std::string name = info.filename.empty() ? MadeUpShotName(info.format) : ShotName(info, "SONY", handle);
    // Tried again after a failure, the shot is not announced as new once more.
    if (!downloadFailureLogged_) Log("New shot: " + name + " (" + SizeText(info.compressedSize) + ")");
    const SaveResult result = SaveObjectToFile(handle, name);
    if (result.saved) {
        downloadFailureLogged_ = false;
        localRetries_.Forget(handle);
        Log("✓ Saved " + FileNameOf(result.path));
        context_.onShotSaved(result.path);
        return true;
    }
    if (result.localFailure) {
        localRetries_.Postpone(handle);
        downloadFailureLogged_ = true;
    } else if (context_.session->alive && result.code != ptp::kResponseOk) {
        LogDownloadFailure("✗ GetObject " + name + " -> " + Code(result.code) + ", retrying");
    }
    return false;
}

std::uint16_t SonyTether::ControlDevice(std::uint16_t control, std::uint16_t value) {
    std::vector<std::uint8_t> data;
    ptp::AppendU16(data, value);
    return context_.session->ExecuteWrite(sony::kControlDevice, {control}, data).code;
}

bool SonyTether::NeedsSettling() const {
    for (const std::string_view model : kPcRemoteSettleModels)
        if (model == model_) return true;
    return false;
}

std::optional<std::string> SonyTether::SonyCapture() {
    Clock& clock = *context_.clock;
    if (NeedsSettling()) {
        const Clock::TimePoint settled = connectedAt_ + kSettleTime;
        if (clock.now() < settled) SleepWhileRunning(settled - clock.now());
    }
    if (const std::uint16_t code = ControlDevice(sony::kHalfPress, sony::kButtonDown); code != ptp::kResponseOk)
        return "Sony half-press -> " + Code(code);
    if (const std::uint16_t code = ControlDevice(sony::kFullPress, sony::kButtonDown); code != ptp::kResponseOk) {
        ControlDevice(sony::kHalfPress, sony::kButtonUp);
        return "Sony full-press -> " + Code(code);
    }
    // The buttons stay down until the camera has focused, or at once in manual focus.
    const Clock::TimePoint start = clock.now();
    for (bool first = true; KeepGoing(); first = false) {
        const PtpResult answer = context_.session->ExecuteRead(sony::kGetAllProperties);
        if (answer.code != ptp::kResponseOk) return ReleaseButtons("Sony property read -> " + Code(answer.code));
        if (first && SonyPropertyValue(answer.data, sony::kFocusMode) == sony::kManualFocus) break;
        const std::optional<std::uint32_t> focus = SonyPropertyValue(answer.data, sony::kFocusIndication);
        if (focus && sony::FocusEnded(*focus)) break;
        if (clock.now() - start >= kFocusLimit) break;
        clock.sleepFor(kFocusPoll);
    }
    return ReleaseButtons(std::nullopt);
}

std::optional<std::string> SonyTether::ReleaseButtons(std::optional<std::string> error) {
    const std::uint16_t full = ControlDevice(sony::kFullPress, sony::kButtonUp);
    const std::uint16_t half = ControlDevice(sony::kHalfPress, sony::kButtonUp);
    if (error) return error;
    if (full != ptp::kResponseOk) return "Sony full release -> " + Code(full);
    if (half != ptp::kResponseOk) return "Sony half release -> " + Code(half);
    return std::nullopt;
}

}  // namespace tethra
