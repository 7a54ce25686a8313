#include "fake_video_devices.h"

#include <linux/videodev2.h>

#include <cerrno>

#include "patience.h"

namespace tethra::testing {

class FakeCard::Stream final : public VideoStream {
public:
    explicit Stream(FakeCard& card) : card_(card) {}

    FormatList formats() override {
        std::unique_lock lock(card_.mutex_);
        card_.stopAt(HoldPoint::Formats, lock);
        if (card_.formatsError_ != 0) return {{}, card_.formatsError_};
        return {card_.formats_, 0};
    }

    StreamingFormat start(const VideoFormat& wanted) override {
        const std::lock_guard lock(card_.mutex_);
        if (card_.startError_ != 0) return {{}, 0, card_.startError_};
        card_.startedWith_ = wanted;
        return {wanted, wanted.width * 3, 0};
    }

    ReadResult read() override {
        std::unique_lock lock(card_.mutex_);
        card_.readerWaiting_ = true;
        card_.changed_.notify_all();
        card_.changed_.wait(lock, [&] { return interrupted_ || !card_.items_.empty(); });
        card_.readerWaiting_ = false;
        if (interrupted_) return {ReadStatus::Interrupted, 0, {}};
        current_ = std::move(card_.items_.front());
        card_.items_.pop_front();
        current_.frame.bytes = current_.bytes;
        return {current_.status, current_.error, current_.frame};
    }

    void interrupt() override {
        const std::lock_guard lock(card_.mutex_);
        interrupted_ = true;
        ++card_.interruptions_;
        card_.changed_.notify_all();
    }

private:
    FakeCard& card_;
    bool interrupted_ = false;  // guarded by the card's mutex
    Item current_{};
};

FakeCard::FakeCard(std::string id, std::string name)
    : id_(std::move(id)), name_(std::move(name)), formats_{{V4L2_PIX_FMT_BGR24, 1920, 1080, 30}} {}

void FakeCard::setFormats(std::vector<VideoFormat> formats) {
    const std::lock_guard lock(mutex_);
    formats_ = std::move(formats);
}

void FakeCard::setOpenError(int error) {
    const std::lock_guard lock(mutex_);
    openError_ = error;
}

void FakeCard::setFormatsError(int error) {
    const std::lock_guard lock(mutex_);
    formatsError_ = error;
}

void FakeCard::setStartError(int error) {
    const std::lock_guard lock(mutex_);
    startError_ = error;
}

void FakeCard::hold(HoldPoint point) {
    const std::lock_guard lock(mutex_);
    holdAt_ = point;
}

void FakeCard::awaitHeld() {
    std::unique_lock lock(mutex_);
    awaitOrThrow(
        changed_, lock, [&] { return held_; }, "the card's reader to stop at its hold");
}

void FakeCard::release() {
    const std::lock_guard lock(mutex_);
    holdAt_.reset();
    changed_.notify_all();
}

void FakeCard::stopAt(HoldPoint point, std::unique_lock<std::mutex>& lock) {
    if (holdAt_ != point) return;
    held_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return holdAt_ != point; });
    held_ = false;
}

void FakeCard::deliver(const cv::Mat& bgr, std::uint32_t padding) {
    const auto rowBytes = std::uint32_t(bgr.cols * 3);
    const std::uint32_t stride = rowBytes + padding;
    std::vector<std::uint8_t> bytes(std::size_t(stride) * bgr.rows);
    for (int row = 0; row < bgr.rows; ++row)
        std::copy_n(bgr.ptr(row), rowBytes, bytes.data() + std::size_t(row) * stride);
    deliver(V4L2_PIX_FMT_BGR24, bgr.cols, bgr.rows, stride, std::move(bytes));
}

void FakeCard::deliver(std::uint32_t pixelFormat, std::uint32_t width, std::uint32_t height, std::uint32_t stride,
                       std::vector<std::uint8_t> bytes) {
    push({ReadStatus::Picture, 0, {pixelFormat, width, height, stride, {}}, std::move(bytes)});
}

void FakeCard::fail(int error) { push({ReadStatus::Failed, error, {}, {}}); }

void FakeCard::unplug() { push({ReadStatus::Unplugged, 0, {}, {}}); }

void FakeCard::push(Item item) {
    const std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
    changed_.notify_all();
}

void FakeCard::awaitReaderWaiting() {
    std::unique_lock lock(mutex_);
    awaitOrThrow(
        changed_, lock, [&] { return readerWaiting_ && items_.empty(); }, "the card's reader");
}

std::optional<VideoFormat> FakeCard::startedWith() {
    const std::lock_guard lock(mutex_);
    return startedWith_;
}

int FakeCard::opens() {
    const std::lock_guard lock(mutex_);
    return opens_;
}

int FakeCard::interruptions() {
    const std::lock_guard lock(mutex_);
    return interruptions_;
}

void FakeCard::awaitInterruptions(int count) {
    std::unique_lock lock(mutex_);
    awaitOrThrow(
        changed_, lock, [&] { return interruptions_ >= count; }, "the card's reader to be interrupted");
}

OpenResult FakeCard::open() {
    std::unique_lock lock(mutex_);
    ++opens_;
    stopAt(HoldPoint::Open, lock);
    if (openError_ != 0) return {nullptr, openError_};
    return {std::make_unique<Stream>(*this), 0};
}

std::vector<VideoInput> FakeVideoDevices::list() {
    const std::lock_guard lock(mutex_);
    std::vector<VideoInput> inputs;
    for (const auto& card : cards_) inputs.push_back({card->id(), card->name()});
    return inputs;
}

OpenResult FakeVideoDevices::open(const std::string& id) {
    std::shared_ptr<FakeCard> found;
    {
        const std::lock_guard lock(mutex_);
        for (const auto& card : cards_) {
            if (card->id() == id) found = card;
        }
    }
    // Outside the lock: a held card waits in its open until the test releases it.
    if (!found) return {nullptr, ENOENT};
    return found->open();
}

void FakeVideoDevices::plug(std::shared_ptr<FakeCard> card) {
    const std::lock_guard lock(mutex_);
    cards_.push_back(std::move(card));
}

}  // namespace tethra::testing
