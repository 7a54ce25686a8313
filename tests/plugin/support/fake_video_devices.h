#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "capture/video_devices.h"

namespace tethra::testing {

// A capture card the test feeds: what it offers, how it fails, and each picture it
// delivers. Safe to use from the test thread while the plug-in reads it.
class FakeCard {
public:
    FakeCard(std::string id, std::string name);

    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }

    // Set before the card is started.
    void setFormats(std::vector<VideoFormat> formats);
    void setOpenError(int error);
    void setFormatsError(int error);
    void setStartError(int error);
    // The reader stops at `point` (opening the card, or asking it for its formats) until
    // release.
    enum class HoldPoint { Open, Formats };
    void hold(HoldPoint point);
    void awaitHeld();
    void release();

    // A BGR picture, delivered as BGR24 rows `padding` bytes longer than the picture.
    void deliver(const cv::Mat& bgr, std::uint32_t padding = 0);
    void deliver(std::uint32_t pixelFormat, std::uint32_t width, std::uint32_t height, std::uint32_t stride,
                 std::vector<std::uint8_t> bytes);
    void fail(int error);
    void unplug();
    // Until the reader has taken everything delivered and waits for more.
    void awaitReaderWaiting();

    std::optional<VideoFormat> startedWith();
    int opens();
    int interruptions();
    void awaitInterruptions(int count);

    OpenResult open();

private:
    class Stream;
    struct Item {
        ReadStatus status;
        int error;
        VideoFrame frame;
        std::vector<std::uint8_t> bytes;
    };

    void push(Item item);
    // With the lock held.
    void stopAt(HoldPoint point, std::unique_lock<std::mutex>& lock);

    const std::string id_;
    const std::string name_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<VideoFormat> formats_;
    int openError_ = 0;
    int formatsError_ = 0;
    int startError_ = 0;
    std::optional<HoldPoint> holdAt_;
    bool held_ = false;
    bool readerWaiting_ = false;
    std::deque<Item> items_;
    std::optional<VideoFormat> startedWith_;
    int opens_ = 0;
    int interruptions_ = 0;
};

// Video devices that are the test's fake cards.
class FakeVideoDevices final : public VideoDevices {
public:
    explicit FakeVideoDevices(std::vector<std::shared_ptr<FakeCard>> cards) : cards_(std::move(cards)) {}

    std::vector<VideoInput> list() override;
    OpenResult open(const std::string& id) override;
    // The card is listed from now on, as after plugging it in.
    void plug(std::shared_ptr<FakeCard> card);

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<FakeCard>> cards_;
};

}  // namespace tethra::testing
