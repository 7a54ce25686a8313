#include "app/services/camera/photo_video.h"

#include <QDebug>
#include <QString>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "app/support/off_thread.h"
#include "platform/file_moves.h"

namespace fs = std::filesystem;

namespace {

// Tried in this order; the first that opens is used.
constexpr const char* kCodecCodes[] = {"avc1", "H264", "h264"};
// Shapes this close fill the frame instead of floating over their blur.
constexpr double kSameShape = 0.97;
constexpr double kBackgroundSigma = 6;

void debugLine(const QString& text) { qDebug().noquote() << QStringLiteral("[photo video] ") + text; }

QString shown(const fs::path& path) { return QString::fromStdString(path.string()); }

int rounded(double value) { return int(std::lround(value)); }

// "{name}.part.mp4" beside "{name}.mp4": the container still follows the extension.
fs::path partPathOf(const fs::path& output) {
    return output.parent_path() / (output.stem().string() + ".part" + output.extension().string());
}

// The file being written, removed unless it was completed.
class PartFile {
public:
    explicit PartFile(fs::path path) : path_(std::move(path)) {}
    ~PartFile() {
        std::error_code ignored;
        if (!kept_) fs::remove(path_, ignored);
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    const fs::path& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    fs::path path_;
    bool kept_ = false;
};

bool openWriter(cv::VideoWriter& writer, const fs::path& path, int framesPerSecond, cv::Size size) {
    for (const char* code : kCodecCodes) {
        // Only FFmpeg writes H.264 into MP4 here; any other backend would try GStreamer next.
        if (writer.open(path.string(), cv::CAP_FFMPEG, cv::VideoWriter::fourcc(code[0], code[1], code[2], code[3]),
                        framesPerSecond, size))
            return true;
        writer.release();
    }
    return false;
}

// Reads the photos in order on a thread of its own, one picture ahead of the caller: the
// next picture is read while the caller encodes the one before.
class ReadAhead {
public:
    using Read = std::function<std::optional<cv::Mat>(std::size_t index)>;

    ReadAhead(Read read, std::size_t count)
        : read_(std::move(read)), count_(count), thread_([this](std::stop_token stop) { _run(stop); }) {}

    // The next picture that read, none after the last; a failed read is rethrown here.
    std::optional<cv::Mat> next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return slot_.has_value() || ended_; });
        if (slot_) {
            std::optional<cv::Mat> picture = std::exchange(slot_, std::nullopt);
            changed_.notify_all();
            return picture;
        }
        if (error_) std::rethrow_exception(error_);
        return std::nullopt;
    }

private:
    void _run(std::stop_token stop) {
        std::exception_ptr error;
        try {
            for (std::size_t index = 0; index < count_; ++index) {
                // The next read starts only once the caller took the last picture.
                {
                    std::unique_lock lock(mutex_);
                    if (!changed_.wait(lock, stop, [this] { return !slot_.has_value(); })) return;
                }
                std::optional<cv::Mat> picture = read_(index);
                if (!picture) continue;
                std::lock_guard lock(mutex_);
                slot_ = std::move(picture);
                changed_.notify_all();
            }
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        error_ = error;
        ended_ = true;
        changed_.notify_all();
    }

    Read read_;
    std::size_t count_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::optional<cv::Mat> slot_;
    bool ended_ = false;
    std::exception_ptr error_;
    // Last: stopped and joined before the rest goes.
    std::jthread thread_;
};

}  // namespace

std::chrono::milliseconds PhotoVideo::holdFor(int count) const {
    if (count < 1) return std::chrono::milliseconds{0};
    return std::min(settings_.longestHold, settings_.longestVideo / count);
}

int PhotoVideo::framesFor(int count) const {
    return std::max<int>(1, int(holdFor(count).count() * settings_.framesPerSecond / 1000));
}

QCoro::Task<std::optional<fs::path>> PhotoVideo::make(std::vector<Candidates> photos, fs::path output) const {
    auto writing = onThreadOfItsOwn(
        [video = *this, photos = std::move(photos), output = std::move(output)] { return video._write(photos, output); });
    co_return co_await writing;
}

std::optional<fs::path> PhotoVideo::_write(const std::vector<Candidates>& photos, const fs::path& output) const {
    PartFile part(partPathOf(output));
    try {
        const int frames = framesFor(int(photos.size()));
        ReadAhead pictures([&](std::size_t index) { return _readPhoto(photos[index]); }, photos.size());

        std::optional<cv::Mat> first = pictures.next();
        if (!first) return std::nullopt;
        const double scale = std::min(1.0, double(settings_.shortSide) / std::min(first->cols, first->rows));
        const cv::Size size(rounded(first->cols * scale) & ~1, rounded(first->rows * scale) & ~1);
        cv::Mat firstFrame = _base(*first, size);
        first.reset();
        // No video of a single photo.
        std::optional<cv::Mat> picture = pictures.next();
        if (!picture) return std::nullopt;

        cv::VideoWriter writer;
        if (!openWriter(writer, part.path(), settings_.framesPerSecond, size)) {
            debugLine(QStringLiteral("this computer cannot write H.264"));
            return std::nullopt;
        }
        int written = 0;
        const auto show = [&](const cv::Mat& frame) {
            for (int i = 0; i < frames; ++i) writer.write(frame);
            written += frames;
        };
        show(firstFrame);
        firstFrame.release();
        for (; picture; picture = pictures.next()) show(_base(*picture, size));
        writer.release();

        std::error_code error;
        if (written == 0 || fs::file_size(part.path(), error) == 0 || error) return std::nullopt;
        if (const int refused = platform::RenameNoReplace(part.path().string(), output.string())) {
            debugLine(QString::fromStdString(output.string() + ": " + std::strerror(refused)));
            return std::nullopt;
        }
        part.keep();
        return output;
    } catch (const std::exception& error) {
        debugLine(QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

std::optional<cv::Mat> PhotoVideo::_readPhoto(const Candidates& candidates) const {
    for (const fs::path& path : candidates)
        if (std::optional<cv::Mat> picture = _readCandidate(path)) return picture;
    return std::nullopt;
}

std::optional<cv::Mat> PhotoVideo::_readCandidate(const fs::path& path) const {
    cv::Mat half = cv::imread(path.string(), cv::IMREAD_REDUCED_COLOR_2);
    if (half.empty()) {
        debugLine(QStringLiteral("cannot read ") + shown(path));
        return std::nullopt;
    }
    if (std::min(half.cols, half.rows) >= settings_.shortSide) return _shrink(std::move(half));
    half.release();
    cv::Mat full = cv::imread(path.string(), cv::IMREAD_COLOR);
    if (full.empty()) return std::nullopt;
    return _shrink(std::move(full));
}

cv::Mat PhotoVideo::_shrink(cv::Mat picture) const {
    const double scale = double(settings_.shortSide) / std::min(picture.cols, picture.rows);
    if (scale >= 1) return picture;
    cv::Mat shrunk;
    cv::resize(picture, shrunk, cv::Size(rounded(picture.cols * scale), rounded(picture.rows * scale)), 0, 0,
               cv::INTER_AREA);
    return shrunk;
}

cv::Mat PhotoVideo::_base(const cv::Mat& picture, cv::Size frame) {
    const int width = frame.width;
    const int height = frame.height;
    const double cover = std::max(double(width) / picture.cols, double(height) / picture.rows);
    const double fit = std::min(double(width) / picture.cols, double(height) / picture.rows);
    if (fit / cover > kSameShape) return _scaledCentre(picture, width, height, cover);

    cv::Mat small = _scaledCentre(picture, width / 8, height / 8, cover / 8);
    cv::GaussianBlur(small, small, cv::Size(), kBackgroundSigma);
    cv::Mat base;
    cv::resize(small, base, frame, 0, 0, cv::INTER_LINEAR);
    base.convertTo(base, CV_8U);

    const cv::Size fitted(std::clamp(rounded(picture.cols * fit), 1, width),
                          std::clamp(rounded(picture.rows * fit), 1, height));
    cv::Mat foreground;
    cv::resize(picture, foreground, fitted, 0, 0, cv::INTER_AREA);
    foreground.copyTo(base(cv::Rect((width - fitted.width) / 2, (height - fitted.height) / 2, fitted.width,
                                    fitted.height)));
    return base;
}

cv::Mat PhotoVideo::_scaledCentre(const cv::Mat& picture, int width, int height, double scale) {
    cv::Mat resized;
    cv::resize(picture, resized,
               cv::Size(std::max(width, rounded(picture.cols * scale)), std::max(height, rounded(picture.rows * scale))),
               0, 0, cv::INTER_AREA);
    return resized(cv::Rect((resized.cols - width) / 2, (resized.rows - height) / 2, width, height)).clone();
}
