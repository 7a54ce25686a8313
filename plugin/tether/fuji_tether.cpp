#include "tether/fuji_tether.h"

#include <iterator>

#include "errno_name.h"
#include "platform/file_moves.h"
#include "platform/file_names.h"
#include "platform/text.h"
#include "ptp/ptp_codes.h"
#include "tether/fuji_codes.h"

namespace tethra {
namespace {

using namespace std::chrono_literals;

constexpr auto kPassWait = 1000ms;
constexpr std::size_t kPollEverySecondUpTo = 100;
constexpr int kDownloadAttempts = 3;
constexpr auto kFocusLimit = 15s;
constexpr auto kFocusPoll = 20ms;
constexpr auto kShotChangeLimit = 35s;
constexpr auto kShotChangePoll = 50ms;
constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF;

std::string Code(std::uint16_t code) { return platform::HexText(code, 4); }
std::string Handle(std::uint32_t handle) { return platform::HexText(handle, 8); }

}  // namespace

FujiTether::FujiTether(TetherContext context, bool connectedOnce, ShotKeys& savedShots)
    : CameraTether(std::move(context)),
      connectedOnce_(connectedOnce),
      fujiFileNames_(savedShots),
      localRetries_(*context_.clock) {
    auto liveView = std::make_unique<FujiLiveView>(*context_.session, *context_.clock, [this] { return KeepGoing(); });
    liveView_ = liveView.get();
    worker_.source = std::move(liveView);
    worker_.remoteCapture = [this] { return FujiCapture(); };
    worker_.pauseForCapture = true;
}

std::optional<std::string> FujiTether::Connect() {
    const PtpResult answer = context_.session->ExecuteRead(ptp::kGetDeviceInfo);
    if (answer.code != ptp::kResponseOk) {
        Log("GetDeviceInfo -> " + Code(answer.code));
        return std::nullopt;
    }
    const ptp::DeviceInfo info = ptp::ParseDeviceInfo(answer.data);
    properties_ = info.properties;
    hasChangeList_ = properties_.contains(fuji::kChangeList);
    liveView_->SetProperties(properties_);
    const bool canCapture = info.operations.contains(ptp::kInitiateCapture);
    worker_.liveViewSupport.exchange(info.operations.contains(ptp::kInitiateOpenCapture) ? kSupported : kUnsupported);
    worker_.captureSupport.exchange(canCapture ? kSupported : kUnsupported);
    Log("PTP vendor " + platform::HexText(info.vendorExtensionId, 8) + " \"" +
        platform::ToUtf8(info.vendorExtensionDesc) + "\", " + std::to_string(info.operations.size()) + " ops, " +
        std::to_string(properties_.size()) + " props, D212: " + (hasChangeList_ ? "true" : "false"));
    if (!canCapture)
        Log("Card reader mode? Switch the camera to USB TETHER SHOOTING AUTO to shoot while connected");
    return ptp::DisplayName(info);
}

void FujiTether::Run() {
    while (KeepGoing()) {
        PollFujiChanges();
        if (worker_.WaitAndServe(kPassWait, [this] { return KeepGoing(); })) recheck_ = true;
    }
}

void FujiTether::OnEvent(const UsbDevice::Event& event) {
    if (event.kind == EventKind::ObjectAdded && !worker_.active) worker_.Wake();
}

void FujiTether::PollFujiChanges() {
    // Beyond the every-second listing, a due retry is what makes the next listing.
    if (localRetries_.AnyDue()) recheck_ = true;
    if (recheck_) {
        recheck_ = false;
        CheckNewShots(true);
        return;
    }
    if (!hasChangeList_) {
        CheckNewShots(true);
        return;
    }
    const PtpResult answer = context_.session->ExecuteRead(ptp::kGetDevicePropValue, {fuji::kChangeList});
    bool changed = false;
    if (answer.code == ptp::kResponseOk && answer.data.size() >= 2) {
        ptp::PtpReader reader(answer.data);
        const std::uint16_t count = reader.ReadU16();
        if (count != 0) {
            std::string entries;
            for (std::uint16_t i = 0; i < count && reader.remaining() >= 6; ++i) {
                const std::uint16_t property = reader.ReadU16();
                const std::uint32_t value = reader.ReadU32();
                if (!entries.empty()) entries += ' ';
                entries += platform::HexText(property, 4) + "=" + platform::HexText(value, 8);
            }
            Log("Fuji changes: " + entries);
            changed = true;
        }
    }
    CheckNewShots(changed);
}

void FujiTether::CheckNewShots(bool changed) {
    if (!changed && !pollEverySecond_ && knownHandles_) return;
    const std::optional<std::vector<std::uint32_t>> listed = ListObjects();
    if (!listed) return;
    std::set<std::uint32_t> current;
    for (const std::uint32_t handle : *listed)
        if (handle != fuji::kLiveViewHandle) current.insert(handle);

    if (!knownHandles_) {
        knownHandles_ = current;
        const std::size_t count = current.size();
        pollEverySecond_ = count <= kPollEverySecondUpTo;
        Log("Camera lists " + std::to_string(count) + " object(s)" +
            (pollEverySecond_ ? "; checking for new shots every second" : ""));
        if (pollEverySecond_ && connectedOnce_) {
            for (const std::uint32_t handle : current) FetchNewObject(handle);
        } else if (count > 0) {
            Log("Leaving " + std::to_string(count) + " photo(s) taken before the app opened");
        }
        return;
    }

    // Handles whose local retry is not due yet stay out of the known ones, so that a
    // later listing offers them again.
    localRetries_.KeepOnly(current);
    std::set<std::uint32_t> fresh;
    std::set<std::uint32_t> known;
    for (const std::uint32_t handle : current) {
        if (localRetries_.Waiting(handle)) continue;
        known.insert(handle);
        if (!knownHandles_->contains(handle)) fresh.insert(handle);
    }
    knownHandles_ = std::move(known);
    for (const std::uint32_t handle : fresh) FetchNewObject(handle);
}

void FujiTether::FetchNewObject(std::uint32_t handle) {
    if (!KeepGoing()) return;
    localRetries_.Forget(handle);
    const PtpResult answer = context_.session->ExecuteRead(ptp::kGetObjectInfo, {handle});
    if (answer.code != ptp::kResponseOk) {
        Log("GetObjectInfo " + Handle(handle) + " -> " + Code(answer.code));
        return;
    }
    const ptp::ObjectInfo info = ptp::ParseObjectInfo(answer.data);
    if (info.format == fuji::kAssociationFormat) return;
    const std::string name = ShotName(info, "FUJI", handle);
    const std::string folder = context_.currentDestination();
    // A shot saved before is neither fetched nor deleted: a new photo that reuses a file
    // number at an equal size must not be mistaken for it and lost.
    if (fujiFileNames_.Contains(name, info.compressedSize) ||
        platform::FileSize(platform::JoinPath(folder, name)) == info.compressedSize)
        return;

    Log("New shot: " + name + " (" + SizeText(info.compressedSize) + ")");
    const SaveResult result = SaveObjectToFile(handle, name);
    if (result.saved) {
        downloadFailures_.erase(handle);
        fujiFileNames_.Insert(name, info.compressedSize);
        Log("✓ Saved " + FileNameOf(result.path));
        context_.onShotSaved(result.path);
        DeleteIfSafelyStored(handle, result, info.compressedSize);
    } else if (result.localFailure) {
        // Offered again while the session lasts, once the disk may have mended.
        if (knownHandles_) knownHandles_->erase(handle);
        localRetries_.Postpone(handle);
    } else if (context_.session->alive && result.code != ptp::kResponseOk) {
        NoteCameraRefusal(handle, name, result.code);
    }
}

void FujiTether::DeleteIfSafelyStored(std::uint32_t handle, const SaveResult& saved, std::uint32_t expectedSize) {
    const std::string name = FileNameOf(saved.path);
    if (const int error = saved.file.Flush()) {
        Log("Flushing " + name + " to disk failed (" + ErrnoText(error) + "): kept on the camera");
        return;
    }
    const std::int64_t size = saved.file.Size();
    if (expectedSize != kUnknownSize && size != expectedSize) {
        Log("Size of " + name + " differs from the camera's (" + std::to_string(size) + ", expected " +
            std::to_string(expectedSize) + "): kept on the camera");
        return;
    }
    DeleteFromCamera(handle);
}

void FujiTether::NoteCameraRefusal(std::uint32_t handle, const std::string& name, std::uint16_t code) {
    const int count = ++downloadFailures_[handle];
    if (count >= kDownloadAttempts) {
        Log("✗ GetObject " + name + " -> " + Code(code) + ", giving up");
        return;
    }
    if (knownHandles_) knownHandles_->erase(handle);
    Log("GetObject " + name + " -> " + Code(code) + ", retrying (" + std::to_string(count) + "/" +
        std::to_string(kDownloadAttempts) + ")");
}

void FujiTether::DeleteFromCamera(std::uint32_t handle) {
    const std::uint16_t code = context_.session->Execute(ptp::kDeleteObject, {handle, 0}).code;
    if (code == ptp::kResponseOk) {
        if (knownHandles_) knownHandles_->erase(handle);
        return;
    }
    Log("DeleteObject " + Handle(handle) + " -> " + Code(code));
}

std::uint16_t FujiTether::SetPropertyU16(std::uint16_t property, std::uint16_t value) {
    std::vector<std::uint8_t> data;
    ptp::AppendU16(data, value);
    return context_.session->ExecuteWrite(ptp::kSetDevicePropValue, {property}, data).code;
}

std::optional<std::string> FujiTether::FujiCapture() {
    const bool hasPriorityMode = properties_.contains(fuji::kPriorityMode);
    std::uint16_t old = 1;
    if (hasPriorityMode) {
        const PtpResult current = context_.session->ExecuteRead(ptp::kGetDevicePropValue, {fuji::kPriorityMode});
        if (current.code == ptp::kResponseOk && current.data.size() >= 2) old = ptp::U16At(current.data, 0);
        if (const std::uint16_t code = SetPropertyU16(fuji::kPriorityMode, fuji::kPriorityPc); code != ptp::kResponseOk)
            Log("Fujifilm PriorityMode -> " + Code(code));
    }
    std::optional<std::string> result = FocusAndShoot();
    if (hasPriorityMode && old != fuji::kPriorityPc && context_.session->alive) {
        if (const std::uint16_t code = SetPropertyU16(fuji::kPriorityMode, old); code != ptp::kResponseOk)
            Log("Fujifilm PriorityMode restore -> " + Code(code));
    }
    if (!context_.session->alive && !result) result = "The camera disconnected";
    return result;
}

std::optional<std::string> FujiTether::FocusAndShoot() {
    if (auto error = TriggerFuji(fuji::kFocus)) return "Fujifilm focus: " + *error;
    const std::optional<std::uint16_t> status = ReadAfStatus();
    if (!status) return "Fujifilm AFStatus could not be read";
    if (*status == fuji::kFocusFailed) {
        TriggerFuji(fuji::kAfterFailedFocus);
        return "Fujifilm could not focus";
    }
    if (auto error = TriggerFuji(fuji::kShoot)) return "Fujifilm shutter: " + *error;
    WaitForShotChange();
    return std::nullopt;
}

std::optional<std::string> FujiTether::TriggerFuji(std::uint16_t value) {
    if (const std::uint16_t code = SetPropertyU16(fuji::kCaptureControl, value); code != ptp::kResponseOk)
        return "set 0xD208 -> " + Code(code);
    if (const std::uint16_t code = context_.session->Execute(ptp::kInitiateCapture, {0, 0}).code;
        code != ptp::kResponseOk)
        return "InitiateCapture -> " + Code(code);
    return std::nullopt;
}

std::optional<std::uint16_t> FujiTether::ReadAfStatus() {
    Clock& clock = *context_.clock;
    const Clock::TimePoint start = clock.now();
    for (;;) {
        if (!KeepGoing()) return std::nullopt;
        const PtpResult answer = context_.session->ExecuteRead(ptp::kGetDevicePropValue, {fuji::kAutoFocusStatus});
        if (answer.code != ptp::kResponseOk || answer.data.size() < 2) return std::nullopt;
        const std::uint16_t value = ptp::U16At(answer.data, 0);
        // After the limit the shot is taken even while the camera still focuses.
        if (value != fuji::kFocusing || clock.now() - start >= kFocusLimit) return value;
        clock.sleepFor(kFocusPoll);
    }
}

void FujiTether::WaitForShotChange() {
    Clock& clock = *context_.clock;
    const Clock::TimePoint start = clock.now();
    for (;;) {
        if (!KeepGoing()) return;
        const PtpResult answer = context_.session->ExecuteRead(ptp::kGetDevicePropValue, {fuji::kChangeList});
        if (answer.code == ptp::kResponseOk && answer.data.size() >= 2 && ptp::U16At(answer.data, 0) != 0) return;
        if (answer.code != ptp::kResponseOk && answer.code != ptp::kResponseDeviceBusy) {
            Log("Fujifilm 0xD212 -> " + Code(answer.code));
            return;
        }
        if (clock.now() - start >= kShotChangeLimit) {
            Log("Fujifilm: no change reported after the shot");
            return;
        }
        clock.sleepFor(kShotChangePoll);
    }
}

}  // namespace tethra
