#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "clock.h"
#include "live_view/live_view_source.h"
#include "log_function.h"

namespace tethra {

// What a tether has settled about the connected camera.
enum SupportState : std::int32_t { kSupportUnknown = 0, kUnsupported = 1, kSupported = 2 };

// The meeting point of the application's requests and the camera thread: captures and
// live view on and off are checked and queued from the UI thread, and carried out by the
// camera thread inside WaitAndServe, which also paces live view. Requests are answered
// through their completion, once each.
class CameraWorker {
public:
    using Completion = std::function<void(const std::optional<std::string>& error)>;

    CameraWorker(Clock& clock, LogFunction log);

    // Set by the tether when it connects; read from any thread.
    std::atomic<std::int32_t> liveViewSupport{kSupportUnknown};
    std::atomic<std::int32_t> captureSupport{kSupportUnknown};
    // Set before the tether connects, used on the camera thread only.
    std::function<std::optional<std::string>()> remoteCapture;  // releases the shutter; an error text or nothing
    bool pauseForCapture = false;                               // the source stops while a capture runs
    std::function<void(std::vector<std::uint8_t> jpeg)> frameSink;
    std::function<void(const std::string& reason)> liveViewEnded;  // live view ended by itself
    std::unique_ptr<LiveViewSource> source;                      // none: the camera has no live view
    std::atomic<bool> active{false};                             // live view runs

    // UI thread.
    void RequestCapture(Completion done);
    void RequestStartLiveView(Completion done);
    void RequestStopLiveView();
    // Any thread: the loop looks at the camera at once.
    void Wake();

    // Camera thread. Serves requests and live-view pictures for up to `timeout`; true when
    // a capture was carried out or a wake-up taken.
    bool WaitAndServe(Clock::Duration timeout, const std::function<bool()>& keepGoing);
    // The session ended: requests queued and to come are answered `text`.
    void Close(const std::string& text);

private:
    enum class JobKind { StartLiveView = 0, StopLiveView = 1, Capture = 2, Wake = 3 };
    struct CameraJob {
        JobKind kind;
        Completion done;
    };

    // Queues the job unless the worker is closed; the closing text otherwise.
    std::optional<std::string> Queue(CameraJob job);
    void LiveViewOn(const Completion& done);
    void LiveViewOff();
    void ServeFrame();
    void RunCapture(const Completion& done);
    void EndLiveView(const std::string& reason);

    Clock& clock_;
    LogFunction log_;
    std::mutex mutex_;  // guards jobs_ and closedText_
    std::condition_variable wakeUp_;
    std::deque<CameraJob> jobs_;
    std::optional<std::string> closedText_;

    // Camera thread only.
    Clock::TimePoint nextFrameAt_{};
    Clock::TimePoint lastStepAt_{};
    Clock::TimePoint lastPictureAt_{};
    int failureCount_ = 0;
};

}  // namespace tethra
