/*
 * Serves thumbnails from a bounded cache and decodes missing ones off the UI thread. On a miss,
 * picture() adds an entry and starts _decode(), which runs decode() elsewhere and hands the result
 * to _store(); that fills the entry and emits decoded(), so a view asking again gets the picture.
 * byKey_ holds iterators into entries_, so the two must change together.
 */
#include "app/ui/studio/thumbnail_decodes.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/engine/editor_engine.h"
#include "app/models/photo.h"
#include "app/support/off_thread.h"

QRectF cropToFill(QSizeF image, QSizeF box) {
    const double s = std::max(box.width() / image.width(), box.height() / image.height());
    const QSizeF shown(box.width() / s, box.height() / s);
    return {(image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2, shown.width(),
            shown.height()};
}

ThumbnailDecodes::ThumbnailDecodes(int width, std::size_t capacity, QObject* parent)
    : QObject(parent), width_(width), capacity_(capacity) {}

std::optional<QImage> ThumbnailDecodes::picture(const Photo& photo) {
    const std::string path = photo.path().string();
    // The revision is part of the key, so revision 4 of a path is a miss even while revision 3 is
    // cached; latestByPath_ then bridges the wait.
    const std::string key = path + '\n' + std::to_string(photo.revision());
    if (auto found = byKey_.find(key); found != byKey_.end()) {
        entries_.splice(entries_.end(), entries_, found->second);
        if (found->second->image) return found->second->image;
    } else {
        entries_.push_back({key, path, std::nullopt});
        byKey_[key] = std::prev(entries_.end());
        while (entries_.size() > capacity_) _forgetOldest();
        ++decoding_;
        _decode(this, width_, key, path);
    }
    if (auto latest = latestByPath_.find(path); latest != latestByPath_.end()) return latest->second;
    return std::nullopt;
}

void ThumbnailDecodes::_forgetOldest() {
    const Entry& oldest = entries_.front();
    // The path's last picture goes with the entry that holds it.
    const auto latest = latestByPath_.find(oldest.path);
    // Unmodified copies of a QImage share a cacheKey, so a picture from another revision of the
    // path is kept.
    if (latest != latestByPath_.end() && oldest.image && latest->second.cacheKey() == oldest.image->cacheKey())
        latestByPath_.erase(latest);
    byKey_.erase(oldest.key);
    entries_.pop_front();
}

QImage ThumbnailDecodes::decode(const std::string& path, int width) {
    cv::Mat image;
    try {
        image = EditorEngine::read(path, cv::IMREAD_REDUCED_COLOR_4);
        // A file 800 pixels wide read at a quarter gives 200, too few for a width of 240, so it is
        // read again in full.
        if (image.cols < width) image = EditorEngine::read(path, cv::IMREAD_COLOR);
    } catch (const std::exception&) {
        return {};
    }
    if (image.cols > width) {
        cv::Mat small;
        cv::resize(image, small, cv::Size(width, std::max(1, image.rows * width / image.cols)), 0, 0,
                   cv::INTER_AREA);
        image = small;
    }
    cv::cvtColor(image, image, cv::COLOR_BGR2RGB);
    // The QImage only borrows the Mat's pixels, which are released on return, hence the copy.
    return QImage(image.data, image.cols, image.rows, int(image.step), QImage::Format_RGB888).copy();
}

QCoro::Task<> ThumbnailDecodes::_decode(QPointer<ThumbnailDecodes> self, int width, std::string key,
                                        std::string path) {
    auto decoding = offThread([path, width] { return decode(path, width); });
    QImage image = co_await decoding;
    // The cache may have been destroyed while the file decoded.
    if (!self) co_return;
    --self->decoding_;
    self->_store(key, std::move(image));
}

void ThumbnailDecodes::_store(const std::string& key, QImage image) {
    const auto found = byKey_.find(key);
    if (found == byKey_.end()) return;
    found->second->image = image;
    // A failed decode leaves the path's last good picture here, while the null image in the entry
    // keeps picture() from starting another decode.
    if (!image.isNull()) latestByPath_[found->second->path] = image;
    emit decoded();
}
