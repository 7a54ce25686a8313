#include "app/ui/panels/liquify_preview.h"

#include <QPointer>
#include <QThreadPool>
#include <exception>
#include <opencv2/imgproc.hpp>
#include <utility>

#include "app/support/off_thread.h"

LiquifyPreview::LiquifyPreview(QObject* parent) : QObject(parent) {}

void LiquifyPreview::setBase(cv::Mat base) {
    base_ = std::make_shared<const cv::Mat>(std::move(base));
    ++baseGeneration_;
}

void LiquifyPreview::show(int revision, const LiquifyField& field) {
    waiting_.emplace(Request{revision, field.copy()});
    _warpNext();
}

QImage LiquifyPreview::warp(const cv::Mat& base, const LiquifyField& field) {
    const cv::Mat warped = field.apply(base);
    // Blue, green, red and a fourth byte of 255 in memory are the painter's own 32-bit form.
    QImage image(warped.cols, warped.rows, QImage::Format_RGB32);
    cv::Mat pixels(image.height(), image.width(), CV_8UC4, image.bits(), image.bytesPerLine());
    cv::cvtColor(warped, pixels, cv::COLOR_BGR2BGRA);
    return image;
}

void LiquifyPreview::_warpNext() {
    if (warping_ || !waiting_ || !base_) return;
    Request request = std::move(*waiting_);
    waiting_.reset();
    warping_ = true;
    _warp(std::move(request));
}

QCoro::Task<> LiquifyPreview::_warp(Request request) {
    const QPointer<LiquifyPreview> self(this);
    const int generation = baseGeneration_;
    // A pool of its own: a warp never waits behind the file work of the global pool.
    static QThreadPool warpers;
    auto warping = offThreadOn(warpers, [base = base_, field = std::make_shared<const LiquifyField>(
                                                           std::move(request.field))] { return warp(*base, *field); });
    QImage image;
    try {
        image = co_await warping;
    } catch (const std::exception&) {
        // A base that is no picture: the last warped picture stays.
    }
    if (!self) co_return;
    warping_ = false;
    if (!image.isNull() && generation == baseGeneration_) {
        image_ = std::move(image);
        revision_ = request.revision;
        emit changed();
    }
    _warpNext();
}
