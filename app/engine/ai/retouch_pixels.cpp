#include "app/engine/ai/retouch_pixels.h"

#include <opencv2/imgproc.hpp>

namespace retouch {

cv::Mat converted(const cv::Mat& image, int depth, double alpha, double beta) {
    return inBands(image.size(), CV_MAKETYPE(depth, image.channels()),
                   [&](cv::Range rows, cv::Mat& target, engine::BandScratch&) {
                       image.rowRange(rows).convertTo(target, depth, alpha, beta);
                   });
}

cv::Mat weighted(const cv::Mat& a, double alpha, const cv::Mat& b, double beta) {
    return inBands(a.size(), a.type(), [&](cv::Range rows, cv::Mat& target, engine::BandScratch&) {
        cv::addWeighted(a.rowRange(rows), alpha, b.rowRange(rows), beta, 0, target);
    });
}

cv::Mat difference(const cv::Mat& a, const cv::Mat& b) {
    return inBands(a.size(), a.type(), [&](cv::Range rows, cv::Mat& target, engine::BandScratch&) {
        cv::subtract(a.rowRange(rows), b.rowRange(rows), target);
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
