#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/video_devices.h"
#include "clock.h"
#include "thread_starter.h"

namespace tethra {

// Streams the picture of a video-capture device (an HDMI capture card) as live view: a
// reader thread of its own opens the device, crops each picture to the wanted aspect,
// encodes it as JPEG and hands it on, at most one picture every 33 ms.
// List, Start and Stop are called from one thread (the UI thread); the callbacks come
// from the reader thread.
class CaptureCard {
public:
    using FrameCallback = std::function<void(std::vector<std::uint8_t> jpeg)>;
    using StoppedCallback = std::function<void(const std::string& reason)>;
    // Called once per Start, from the reader thread: no text when the picture streams.
    using Completion = std::function<void(const std::optional<std::string>& error)>;

    // `onStopped` is called once when a stream that had started ends by itself, never
    // after Stop.
    CaptureCard(std::unique_ptr<VideoDevices> devices, Clock& clock, StartThread startThread, FrameCallback onFrame,
                StoppedCallback onStopped);
    ~CaptureCard();  // Stop
    CaptureCard(const CaptureCard&) = delete;
    CaptureCard& operator=(const CaptureCard&) = delete;

    std::vector<VideoInput> ListVideoInputs();
    // Stops the stream that runs, then starts one on the input `id`; does not wait for
    // the device.
    void Start(const std::string& id, double aspect, Completion done);
    // Returns once the reader thread has ended; a read that waits is cut short.
    void Stop();

private:
    struct Setup;

    void CaptureCardThread(const std::string& id, double aspect, const Completion& done);
    // Makes the stream known to Stop; false when a stop came first.
    bool Publish(VideoStream* stream);
    Setup Prepare(VideoStream& stream);
    // The end text when the stream ended by itself, empty after a stop.
    std::string Stream(VideoStream& stream, const Setup& setup, double aspect);

    std::unique_ptr<VideoDevices> devices_;
    Clock& clock_;
    StartThread startThread_;
    FrameCallback onFrame_;
    StoppedCallback onStopped_;
    std::mutex lock_;  // guards readerThread_ and mediaSource_
    std::thread readerThread_;
    std::atomic<bool> stopRequested_{false};
    VideoStream* mediaSource_ = nullptr;  // the reader thread's open stream, not owned
};

}  // namespace tethra
