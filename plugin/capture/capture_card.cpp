#include "capture/capture_card.h"

#include <cerrno>
#include <system_error>

#include "capture/capture_frames.h"
#include "capture/format_choice.h"
#include "errno_name.h"

namespace tethra {
namespace {

constexpr auto kFrameInterval = std::chrono::milliseconds(33);

std::string OpenErrorText(int error) {
    if (error == EACCES || error == EPERM) return "Camera access is off for Orvela (add the user to the video group)";
    return "Cannot open the capture card (" + ErrnoName(error) + "): unplugged or in use by another app";
}

}  // namespace

struct CaptureCard::Setup {
    StreamingFormat streaming;
    std::optional<std::string> error;
};

CaptureCard::CaptureCard(std::unique_ptr<VideoDevices> devices, Clock& clock, StartThread startThread,
                         FrameCallback onFrame, StoppedCallback onStopped)
    : devices_(std::move(devices)),
      clock_(clock),
      startThread_(std::move(startThread)),
      onFrame_(std::move(onFrame)),
      onStopped_(std::move(onStopped)) {}

CaptureCard::~CaptureCard() { Stop(); }

std::vector<VideoInput> CaptureCard::ListVideoInputs() { return devices_->list(); }

void CaptureCard::Start(const std::string& id, double aspect, Completion done) {
    Stop();
    std::unique_lock lock(lock_);
    stopRequested_ = false;
    try {
        readerThread_ = startThread_([this, id, aspect, done] { CaptureCardThread(id, aspect, done); });
    } catch (const std::system_error& failure) {
        lock.unlock();
        done("Could not start the capture card thread: " + ErrnoText(failure.code().value()));
    }
}

void CaptureCard::Stop() {
    std::thread reader;
    {
        const std::lock_guard lock(lock_);
        stopRequested_ = true;
        if (mediaSource_) mediaSource_->interrupt();
        reader = std::move(readerThread_);
    }
    if (reader.joinable()) reader.join();
}

void CaptureCard::CaptureCardThread(const std::string& id, double aspect, const Completion& done) {
    OpenResult opened = devices_->open(id);
    Setup setup;
    if (!opened.stream) {
        setup.error = OpenErrorText(opened.error);
    } else if (Publish(opened.stream.get())) {
        setup = Prepare(*opened.stream);
    }

    std::string endText;
    if (setup.error) {
        done(setup.error);
    } else if (stopRequested_) {
        done("Stopped");
    } else {
        done(std::nullopt);
        endText = Stream(*opened.stream, setup, aspect);
    }

    {
        const std::lock_guard lock(lock_);
        mediaSource_ = nullptr;
    }
    opened.stream.reset();
    if (!endText.empty() && !stopRequested_) onStopped_(endText);
}

bool CaptureCard::Publish(VideoStream* stream) {
    const std::lock_guard lock(lock_);
    mediaSource_ = stream;
    return !stopRequested_;
}

CaptureCard::Setup CaptureCard::Prepare(VideoStream& stream) {
    const FormatList offered = stream.formats();
    if (offered.error != 0) return {{}, "Cannot read the capture card (" + ErrnoName(offered.error) + ")"};
    const auto chosen = ChooseNativeType(offered.formats);
    // Nothing offered that can be converted: what the device answers for a format it lacks.
    const StreamingFormat streaming = chosen ? stream.start(*chosen) : StreamingFormat{{}, 0, EINVAL};
    int error = streaming.error;
    if (error == 0 && (streaming.format.width == 0 || streaming.format.height == 0)) error = EINVAL;
    // Another program streaming from the card shows only now, when this one asks to stream.
    if (error == EBUSY) return {streaming, OpenErrorText(error)};
    if (error != 0) return {streaming, "Cannot read pictures from the capture card (" + ErrnoName(error) + ")"};
    return {streaming, std::nullopt};
}

std::string CaptureCard::Stream(VideoStream& stream, const Setup& setup, double aspect) {
    const VideoFormat& format = setup.streaming.format;
    const CropRect crop = CropRectFor(format.width, format.height, aspect);
    // So that the first picture is taken.
    Clock::TimePoint lastTaken = clock_.now() - kFrameInterval;
    while (!stopRequested_) {
        const ReadResult result = stream.read();
        if (stopRequested_) break;
        switch (result.status) {
        case ReadStatus::Failed:
            return "The capture card stopped (" + ErrnoName(result.error) + "): unplugged?";
        case ReadStatus::Unplugged:
            return "The capture card was unplugged";
        case ReadStatus::Interrupted:
            return {};
        case ReadStatus::Picture:
            break;
        }
        // Pictures that come sooner are passed over unconverted.
        const Clock::TimePoint taken = clock_.now();
        if (taken - lastTaken < kFrameInterval) continue;
        if (auto jpeg = EncodeJpeg(ToBgr(result.frame), crop); !jpeg.empty()) onFrame_(std::move(jpeg));
        lastTaken = taken;
    }
    return {};
}

}  // namespace tethra
