#include "tether/camera_worker.h"

#include <algorithm>

namespace tethra {
namespace {

using namespace std::chrono_literals;

constexpr auto kFrameInterval = 83ms;
// Waits are cut into slices this long, so that a camera gone or a plug-in stopping is noticed.
constexpr auto kWaitSlice = 250ms;
// A longer gap between two live-view steps means the tether was busy elsewhere.
constexpr auto kBusyElsewhere = 1000ms;
constexpr auto kSilenceLimit = 8000ms;
constexpr int kFailuresBeforeGivingUp = 5;

constexpr const char* kNotReady = "The camera is not ready yet";

}  // namespace

CameraWorker::CameraWorker(Clock& clock, LogFunction log) : clock_(clock), log_(std::move(log)) {}

std::optional<std::string> CameraWorker::Queue(CameraJob job) {
    {
        const std::lock_guard lock(mutex_);
        if (closedText_) return closedText_;
        jobs_.push_back(std::move(job));
    }
    wakeUp_.notify_all();
    return std::nullopt;
}

void CameraWorker::RequestCapture(Completion done) {
    std::optional<std::string> refusal;
    {
        const std::lock_guard lock(mutex_);
        if (closedText_) {
            refusal = closedText_;
        } else if (captureSupport == kSupported && remoteCapture) {
            // A capture already taken off the queue does not count: the next one waits behind it.
            const bool waiting = std::any_of(jobs_.begin(), jobs_.end(),
                                             [](const CameraJob& job) { return job.kind == JobKind::Capture; });
            if (waiting) refusal = "The camera is busy taking a photo";
            else jobs_.push_back({JobKind::Capture, done});
        } else {
            refusal = captureSupport == kSupportUnknown ? kNotReady : "Remote capture is not supported by this camera";
        }
    }
    if (refusal) {
        done(refusal);
        return;
    }
    wakeUp_.notify_all();
}

void CameraWorker::RequestStartLiveView(Completion done) {
    std::optional<std::string> refusal;
    if (liveViewSupport == kSupported) refusal = Queue({JobKind::StartLiveView, done});
    else refusal = liveViewSupport == kSupportUnknown ? kNotReady : "Live view is not supported by this camera";
    if (refusal) done(refusal);
}

void CameraWorker::RequestStopLiveView() { Queue({JobKind::StopLiveView, nullptr}); }

void CameraWorker::Wake() {
    {
        const std::lock_guard lock(mutex_);
        const bool queued =
            std::any_of(jobs_.begin(), jobs_.end(), [](const CameraJob& job) { return job.kind == JobKind::Wake; });
        if (!queued) jobs_.push_back({JobKind::Wake, nullptr});
    }
    wakeUp_.notify_all();
}

bool CameraWorker::WaitAndServe(Clock::Duration timeout, const std::function<bool()>& keepGoing) {
    const Clock::TimePoint deadline = clock_.now() + timeout;
    for (;;) {
        if (!keepGoing()) return false;
        const Clock::TimePoint now = clock_.now();
        if (now >= deadline) return false;
        Clock::Duration wait = deadline - now;
        if (active) wait = std::max(Clock::Duration::zero(), std::min(wait, nextFrameAt_ - now));

        std::optional<CameraJob> job;
        {
            std::unique_lock lock(mutex_);
            if (jobs_.empty() && wait > Clock::Duration::zero()) {
                const Clock::Duration slice = std::min<Clock::Duration>(wait, kWaitSlice);
                clock_.waitUntil(lock, wakeUp_, now + slice, [this] { return !jobs_.empty(); });
            }
            if (!jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
        }
        if (job) {
            switch (job->kind) {
                case JobKind::StartLiveView: LiveViewOn(job->done); break;
                case JobKind::StopLiveView: LiveViewOff(); break;
                case JobKind::Capture: RunCapture(job->done); return true;
                case JobKind::Wake: return true;
            }
        } else if (active && clock_.now() >= nextFrameAt_) {
            ServeFrame();
        }
    }
}

void CameraWorker::LiveViewOn(const Completion& done) {
    if (active) {
        done(std::nullopt);
        return;
    }
    // Without a source nothing can stream: the request is answered and nothing more.
    if (!source) {
        done("Live view is not supported by this camera");
        return;
    }
    if (auto error = source->Start()) {
        log_("Live view: " + *error);
        done(error);
        return;
    }
    active = true;
    failureCount_ = 0;
    nextFrameAt_ = {};
    lastStepAt_ = lastPictureAt_ = clock_.now();
    log_("Live view started");
    done(std::nullopt);
}

void CameraWorker::LiveViewOff() {
    if (!active.exchange(false)) return;
    if (source) source->Stop();
    log_("Live view stopped");
}

void CameraWorker::EndLiveView(const std::string& reason) {
    LiveViewOff();
    if (liveViewEnded) liveViewEnded(reason);
}

void CameraWorker::ServeFrame() {
    const Clock::TimePoint now = clock_.now();
    // After a pause the silence is counted afresh.
    if (now - lastStepAt_ > kBusyElsewhere) lastPictureAt_ = now;
    lastStepAt_ = now;
    nextFrameAt_ = now + kFrameInterval;
    if (!source) return;

    LiveViewFrame frame = source->GrabFrame();
    switch (frame.kind) {
        case LiveViewFrame::Kind::Picture:
            failureCount_ = 0;
            lastPictureAt_ = now;
            if (frameSink) frameSink(std::move(frame.jpeg));
            break;
        case LiveViewFrame::Kind::NoPicture: break;
        case LiveViewFrame::Kind::Failure:
            log_("Live view: " + frame.error);
            if (++failureCount_ >= kFailuresBeforeGivingUp) {
                EndLiveView(frame.error);
                return;
            }
            break;
    }
    if (clock_.now() - lastPictureAt_ > kSilenceLimit)
        EndLiveView("the camera sent no live view picture for 8 s");
}

void CameraWorker::RunCapture(const Completion& done) {
    log_("Remote capture...");
    const bool paused = pauseForCapture && active && source;
    if (paused) source->Stop();
    const std::optional<std::string> error =
        remoteCapture ? remoteCapture() : std::optional<std::string>("Remote capture is not supported");
    log_(error ? "Remote capture failed: " + *error : "Remote capture: shutter released");
    done(error);
    if (!paused || !active) return;
    if (auto restartError = source->Start()) {
        EndLiveView(*restartError);
        return;
    }
    log_("Live view resumed");
    lastPictureAt_ = clock_.now();
}

void CameraWorker::Close(const std::string& text) {
    std::deque<CameraJob> taken;
    {
        const std::lock_guard lock(mutex_);
        closedText_ = text;
        active = false;
        taken.swap(jobs_);
    }
    for (const CameraJob& job : taken)
        if (job.done) job.done(text);
}

}  // namespace tethra
