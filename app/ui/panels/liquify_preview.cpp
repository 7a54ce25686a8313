#include "app/ui/panels/liquify_preview.h"

#include <QPointer>
#include <QThreadPool>
#include <exception>
#include <opencv2/imgproc.hpp>
#include <utility>

#include "app/support/off_thread.h"

namespace {

// Blue, green, red and a fourth byte of 255 in memory are the painter's own 32-bit form.
QImage pictureOf(const cv::Mat& pixels) {
    QImage image(pixels.cols, pixels.rows, QImage::Format_RGB32);
    cv::Mat bytes(image.height(), image.width(), CV_8UC4, image.bits(), image.bytesPerLine());
    cv::cvtColor(pixels, bytes, cv::COLOR_BGR2BGRA);
    return image;
}

}  // namespace

LiquifyPreview::LiquifyPreview(QObject* parent) : QObject(parent) {}

void LiquifyPreview::setBase(cv::Mat base) {
    base_ = std::make_shared<const cv::Mat>(std::move(base));
    ++baseGeneration_;
    warped_.reset();
}

void LiquifyPreview::show(int revision, const LiquifyField& field) {
    waiting_.emplace(Request{revision, field.copy()});
    _warpNext();
}

LiquifyPreview::Warped LiquifyPreview::_warp(const cv::Mat& base, std::shared_ptr<const LiquifyField> field,
                                             const std::optional<Warped>& before) {
    if (!before) {
        cv::Mat pixels = field->apply(base);
        QImage image = pictureOf(pixels);
        return {std::move(pixels), std::move(field), std::move(image)};
    }
    const cv::Rect area = field->changedArea(*before->field, base.size());
    // Only the freeze mask changed: the same picture.
    if (area.empty()) return {before->pixels, std::move(field), before->image};
    cv::Mat pixels = before->pixels.clone();
    field->applyWithin(base, pixels, area);
    QImage image = pictureOf(pixels);
    return {std::move(pixels), std::move(field), std::move(image)};
}

void LiquifyPreview::_warpNext() {
    if (warping_ || !waiting_ || !base_) return;
    Request request = std::move(*waiting_);
    waiting_.reset();
    warping_ = true;
    _run(std::move(request));
}

QCoro::Task<> LiquifyPreview::_run(Request request) {
    const QPointer<LiquifyPreview> self(this);
    const int generation = baseGeneration_;
    // A pool of its own: a warp never waits behind the file work of the global pool.
    static QThreadPool warpers;
    auto warping = offThreadOn(warpers, [base = base_, before = warped_,
                                         field = std::make_shared<const LiquifyField>(std::move(request.field))] {
        return _warp(*base, field, before);
    });
    std::optional<Warped> warped;
    try {
        warped = co_await warping;
    } catch (const std::exception&) {
        // A base that is no picture: the last warped picture stays.
    }
    if (!self) co_return;
    warping_ = false;
    if (warped && generation == baseGeneration_) {
        image_ = warped->image;
        warped_ = std::move(warped);
        revision_ = request.revision;
        emit changed();
    }
    _warpNext();
}
