#include "tether/event_tether.h"

#include <algorithm>

#include "live_view/canon_live_view.h"
#include "live_view/nikon_live_view.h"
#include "platform/text.h"
#include "ptp/canon_events.h"
#include "ptp/nikon_events.h"
#include "ptp/ptp_codes.h"
#include "tether/canon_codes.h"
#include "tether/nikon_codes.h"

namespace tethra {
namespace {

using namespace std::chrono_literals;

constexpr auto kPassWait = 1000ms;
constexpr int kListEveryNthPass = 5;
constexpr int kDownloadAttempts = 3;
constexpr auto kRetryWait = 1000ms;
constexpr std::uint16_t kFolderFormat = 0x3001;

std::string Code(std::uint16_t code) { return platform::HexText(code, 4); }

}  // namespace

EventTether::EventTether(CameraVendor vendor, TetherContext context, ShotKeys& unsavedShots)
    : CameraTether(std::move(context)), vendor_(vendor), localRetries_(*context_.clock), unsavedShots_(unsavedShots) {
    PtpSession& session = *context_.session;
    if (IsNikon()) {
        worker_.source = std::make_unique<NikonLiveView>(
            session, *context_.clock, [this](std::uint16_t code) { return properties_.contains(code); });
    } else {
        worker_.source = std::make_unique<CanonLiveView>(
            session, *context_.clock, [this](std::uint16_t code) { return operations_.contains(code); },
            [this](std::uint32_t code) { return CachedPropertyValue(code); });
    }
    worker_.remoteCapture = [this] { return CaptureShot(); };
}

std::optional<std::string> EventTether::Connect() {
    PtpSession& session = *context_.session;
    const PtpResult answer = session.ExecuteRead(ptp::kGetDeviceInfo);
    if (answer.code != ptp::kResponseOk) {
        Log("GetDeviceInfo -> " + Code(answer.code));
        return std::nullopt;
    }
    const ptp::DeviceInfo info = ptp::ParseDeviceInfo(answer.data);
    operations_ = info.operations;
    properties_ = info.properties;
    model_ = platform::ToUtf8(info.model);

    auto support = [](bool listed) { return listed ? kSupported : kUnsupported; };
    if (IsNikon()) {
        if (Lists(nikon::kGetEventEx)) eventOperation_ = nikon::kGetEventEx;
        else if (Lists(nikon::kGetEvent)) eventOperation_ = nikon::kGetEvent;
        hasEventQueue_ = eventOperation_ != 0;
        const bool inMedia = Lists(nikon::kInitiateCaptureRecInMedia);
        worker_.captureSupport.exchange(support(inMedia || Lists(ptp::kInitiateCapture)));
        worker_.liveViewSupport.exchange(support(Lists(nikon::kStartLiveView)));
        worker_.pauseForCapture = !inMedia;
    } else if (Lists(canon::kGetEvent)) {
        if (const std::uint16_t code = session.Execute(canon::kSetRemoteMode, {1}).code; code != ptp::kResponseOk)
            Log("Canon SetRemoteMode -> " + Code(code));
        if (const std::uint16_t code = session.Execute(canon::kSetEventMode, {1}).code; code != ptp::kResponseOk)
            Log("Canon SetEventMode -> " + Code(code));
        eventOperation_ = canon::kGetEvent;
        hasEventQueue_ = true;
        worker_.captureSupport.exchange(support(Lists(canon::kRemoteReleaseOn) || Lists(canon::kRemoteRelease)));
        worker_.liveViewSupport.exchange(support(Lists(canon::kGetViewFinderData)));
    } else {
        worker_.liveViewSupport.exchange(kUnsupported);
        worker_.captureSupport.exchange(kUnsupported);
        Log("Canon without EOS events: checking the card for new files");
    }
    const std::string maker = IsNikon() ? "Nikon" : "Canon";
    if (hasEventQueue_) Log(maker + ": events " + Code(eventOperation_));
    else Log(maker + ": no event queue, comparing the file list");
    if (!session.alive) return std::nullopt;
    return ptp::DisplayName(info);
}

void EventTether::Run() {
    bool woke = false;
    for (int pass = 0; KeepGoing(); ++pass) {
        PollEvents();
        if (!knownHandles_ || !hasEventQueue_ || woke || pass % kListEveryNthPass == 0 || localRetries_.AnyDue())
            ScanCard();
        woke = worker_.WaitAndServe(kPassWait, [this] { return KeepGoing(); });
    }
}

std::optional<std::string> EventTether::CaptureShot() {
    std::optional<std::string> result = IsNikon() ? CaptureNikon() : CaptureCanon();
    if (!result && !context_.session->alive) result = "The camera disconnected";
    return result;
}

std::optional<std::uint32_t> EventTether::CachedPropertyValue(std::uint32_t property) {
    const std::lock_guard lock(propertyLock_);
    const auto found = propertyValues_.find(property);
    if (found == propertyValues_.end()) return std::nullopt;
    return found->second;
}

std::vector<std::uint8_t> EventTether::PollEvents() {
    if (!hasEventQueue_) return {};
    PtpResult answer = context_.session->ExecuteRead(eventOperation_);
    if (answer.code != ptp::kResponseOk) return {};
    std::vector<std::uint32_t> added;
    if (IsNikon()) {
        added = NikonNewObjects(answer.data, eventOperation_ == nikon::kGetEventEx ? NikonEventForm::Extended
                                                                                 : NikonEventForm::Fixed);
    } else {
        added = CanonNewObjects(answer.data);
        auto values = CanonPropertyValues(answer.data);
        auto allowed = CanonAllowedValues(answer.data);
        const std::optional<std::uint32_t> status = CanonStatusRecord(answer.data);
        const std::lock_guard lock(propertyLock_);
        for (const auto& [code, value] : values) propertyValues_[code] = value;
        for (auto& [code, list] : allowed) allowedValues_[code] = std::move(list);
        if (status) cameraStatus_ = status;
    }
    for (const std::uint32_t handle : added) DownloadObject(handle);
    return std::move(answer.data);
}

void EventTether::DownloadObject(std::uint32_t handle) {
    PtpSession& session = *context_.session;
    for (int attempt = 1;; ++attempt) {
        // A shot postponed after a failed save waits for its turn even when an event names it
        // again: the listing that first found it and the camera's event can both come.
        if (!KeepGoing() || handledHandles_.contains(handle) || localRetries_.Waiting(handle)) return;
        handledHandles_.insert(handle);
        if (knownHandles_) knownHandles_->insert(handle);
        localRetries_.Forget(handle);

        std::string error;
        const PtpResult answer = session.ExecuteRead(ptp::kGetObjectInfo, {handle});
        if (answer.code != ptp::kResponseOk) {
            error = "GetObjectInfo -> " + Code(answer.code);
        } else {
            const ptp::ObjectInfo info = ptp::ParseObjectInfo(answer.data);
            if (info.format == kFolderFormat) return;
            const std::string name = ShotName(info, FallbackPrefix(), handle);
            Log("New shot: " + name + " (" + SizeText(info.compressedSize) + ")");
            // Until it is saved, an unplug does not lose it: the next connection looks for it.
            unsavedShots_.Insert(name, info.compressedSize);
            const SaveResult result = SaveObjectToFile(handle, name);
            if (result.saved) {
                unsavedShots_.Erase(name, info.compressedSize);
                Log("✓ Saved " + FileNameOf(result.path));
                context_.onShotSaved(result.path);
                return;
            }
            if (result.localFailure) {
                // Offered again at a later listing, once the disk may have mended.
                handledHandles_.erase(handle);
                if (knownHandles_) knownHandles_->erase(handle);
                localRetries_.Postpone(handle);
                return;
            }
            error = "GetObject " + name + " -> " + Code(result.code);
            if (session.alive && attempt >= kDownloadAttempts) unsavedShots_.Erase(name, info.compressedSize);
        }

        if (!session.alive) return;
        handledHandles_.erase(handle);
        if (attempt >= kDownloadAttempts) {
            Log("✗ " + error + ", giving up");
            return;
        }
        Log(error + ", retrying");
        if (!SleepWhileRunning(kRetryWait)) return;
    }
}

void EventTether::ScanCard() {
    const std::optional<std::vector<std::uint32_t>> listed = ListObjects();
    if (!listed) return;
    const std::set<std::uint32_t> current(listed->begin(), listed->end());
    localRetries_.KeepOnly(current);
    // A shot whose save failed here, not yet due, stays out: a later listing finds it new.
    std::set<std::uint32_t> known;
    std::copy_if(current.begin(), current.end(), std::inserter(known, known.end()),
                 [this](std::uint32_t handle) { return !localRetries_.Waiting(handle); });

    if (!knownHandles_) {
        const std::vector<std::uint32_t> unsaved = TakeUpUnsavedShots(known);
        knownHandles_ = std::move(known);
        if (const std::size_t left = knownHandles_->size() - unsaved.size(); left > 0)
            Log("Leaving " + std::to_string(left) + " photo(s) already on the card");
        for (const std::uint32_t handle : unsaved) DownloadObject(handle);
        return;
    }
    std::vector<std::uint32_t> fresh;
    std::set_difference(known.begin(), known.end(), knownHandles_->begin(), knownHandles_->end(),
                        std::back_inserter(fresh));
    knownHandles_ = std::move(known);
    for (const std::uint32_t handle : fresh) DownloadObject(handle);
}

std::vector<std::uint32_t> EventTether::TakeUpUnsavedShots(const std::set<std::uint32_t>& listed) {
    std::vector<std::uint32_t> found;
    ShotKeys sought = unsavedShots_;
    // The newest objects carry the highest handles, and a shot cut off is among the newest.
    for (auto handle = listed.rbegin(); handle != listed.rend() && !sought.empty(); ++handle) {
        // Looked for again by the next connection.
        if (!KeepGoing()) return {};
        if (handledHandles_.contains(*handle)) continue;
        const PtpResult answer = context_.session->ExecuteRead(ptp::kGetObjectInfo, {*handle});
        if (answer.code != ptp::kResponseOk) continue;
        const ptp::ObjectInfo info = ptp::ParseObjectInfo(answer.data);
        if (info.format == kFolderFormat) continue;
        const std::string name = ShotName(info, FallbackPrefix(), *handle);
        if (!sought.Contains(name, info.compressedSize)) continue;
        sought.Erase(name, info.compressedSize);
        found.push_back(*handle);
    }
    // The download of each one found notes it again until it is saved.
    unsavedShots_.clear();
    return found;
}

}  // namespace tethra
