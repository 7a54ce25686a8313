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

}  // namespace retouch

namespace retouch {

cv::Mat hardArea(const cv::Mat& mask) {
    cv::Mat hard;
    cv::threshold(converted(mask, CV_8U, 255), hard, 128, 255, cv::THRESH_BINARY);
    return hard;
}

}  // namespace retouch
