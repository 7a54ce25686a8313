#pragma once

#include <opencv2/core.hpp>

#include "app/engine/bands.h"

// Per-pixel arithmetic of the portrait retouch on full-size float images, in row bands on the
// cores: each band runs OpenCV's own operation on its rows, so the bytes are those of one call
// on the whole image.
namespace retouch {

// An image of `size` and `type`, its contents not set, whose pages the system maps 2 MB at a
// time where it can: the stages make several full-size images each, and faulting each in 4 KB
// at a time costs more than the arithmetic on it.
cv::Mat fullSize(cv::Size size, int type);
// A copy of `image` in such pages.
cv::Mat copied(const cv::Mat& image);

// A new image of `size` and `type` whose rows `fill(rows, target)` writes band by band;
// `target` is the band's view of the result.
template <typename Fill>
cv::Mat inBands(cv::Size size, int type, Fill&& fill) {
    cv::Mat result = fullSize(size, type);
    engine::forEachBand(result, [&](cv::Range rows, engine::BandScratch& scratch) {
        cv::Mat target = result.rowRange(rows);
        fill(rows, target, scratch);
    });
    return result;
}

// convertTo of `image` to `depth` (same channels) with alpha and beta.
cv::Mat converted(const cv::Mat& image, int depth, double alpha = 1, double beta = 0);
// multiply(a, b), cell by cell, scale 1.
cv::Mat product(const cv::Mat& a, const cv::Mat& b);

// base + (target - base) x weight x amount written over `base` (CV_32FC3 rows, a CV_32F
// weight of theirs), pixel by pixel in one pass.
void blendRows(cv::Mat base, const cv::Mat& target, const cv::Mat& weight, double amount);

}  // namespace retouch

namespace retouch {

// Where a soft mask is above about one half: the mask scaled to 8 bits and thresholded at 128
// (CV_8U, 255 inside). The area the colour stages measure their averages over.
cv::Mat hardArea(const cv::Mat& mask);

}  // namespace retouch
