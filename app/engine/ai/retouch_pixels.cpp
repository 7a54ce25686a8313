#include "app/engine/ai/retouch_pixels.h"

#include <sys/mman.h>

#include <cstdint>
#include <opencv2/imgproc.hpp>

namespace retouch {

cv::Mat fullSize(cv::Size size, int type) {
    cv::Mat image(size, type);
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(image.datastart);
    const auto end = reinterpret_cast<std::uintptr_t>(image.dataend);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1), last = end & ~(kHugePage - 1);
    // Only a hint: without transparent huge pages the pages are simply mapped as before.
    if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    return image;
}

cv::Mat copied(const cv::Mat& image) {
    cv::Mat copy = fullSize(image.size(), image.type());
    image.copyTo(copy);
    return copy;
}

cv::Mat converted(const cv::Mat& image, int depth, double alpha, double beta) {
    return inBands(image.size(), CV_MAKETYPE(depth, image.channels()),
                   [&](cv::Range rows, cv::Mat& target, engine::BandScratch&) {
                       image.rowRange(rows).convertTo(target, depth, alpha, beta);
                   });
}

cv::Mat product(const cv::Mat& a, const cv::Mat& b) {
    return inBands(a.size(), a.type(), [&](cv::Range rows, cv::Mat& target, engine::BandScratch&) {
        cv::multiply(a.rowRange(rows), b.rowRange(rows), target);
    });
}

void blendRows(cv::Mat base, const cv::Mat& target, const cv::Mat& weight, double amount) {
    const float share = float(amount);
    for (int i = 0; i < base.rows; ++i) {
        float* b = base.ptr<float>(i);
        const float* t = target.ptr<float>(i);
        const float* w = weight.ptr<float>(i);
        for (int j = 0; j < base.cols; ++j) {
            const float k = amount == 1 ? w[j] : w[j] * share;
            for (int channel = 3 * j; channel < 3 * j + 3; ++channel) b[channel] += (t[channel] - b[channel]) * k;
        }
    }
}

}  // namespace retouch

namespace retouch {

cv::Mat hardArea(const cv::Mat& mask) {
    cv::Mat hard;
    cv::threshold(converted(mask, CV_8U, 255), hard, 128, 255, cv::THRESH_BINARY);
    return hard;
}

}  // namespace retouch
