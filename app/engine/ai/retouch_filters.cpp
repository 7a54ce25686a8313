#include "app/engine/ai/retouch_filters.h"

#include <algorithm>
#include <cmath>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

namespace {

// Rows per band of a neighbourhood filter: at least four times its reach, so the rows read
// around a band stay a small share of it.
constexpr int kBandRows = 128;

// `filter(source, target, from)` over the rows of `image` in bands on the cores, into a result
// of `type`. Each band filters its rows together with `reach` rows on either side, cut off at
// the image's edges, as an image of its own (its first row is row `from` of the image): the
// border rule then applies at the image's edges alone, and the rows it keeps see all they
// would see in one call.
template <typename Filter>
cv::Mat filterInBands(const cv::Mat& image, int reach, int type, Filter&& filter) {
    cv::Mat result(image.size(), type);
    const int rows = std::max(kBandRows, 4 * reach);
    const int bands = (image.rows + rows - 1) / rows;
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
        for (int band = range.start; band < range.end; ++band) {
            const int top = band * rows, bottom = std::min(image.rows, top + rows);
            const int from = std::max(0, top - reach), to = std::min(image.rows, bottom + reach);
            cv::Mat filtered;
            filter(image.rowRange(from, to), filtered, from);
            filtered.rowRange(top - from, bottom - from).copyTo(result.rowRange(top, bottom));
        }
    });
    return result;
}

}  // namespace

namespace retouch {

cv::Size scaledSize(cv::Size size, double factor) {
    return {std::max(1, int(std::lround(size.width * factor))), std::max(1, int(std::lround(size.height * factor)))};
}

cv::Mat gaussianBlur(const cv::Mat& image, int k, double sigma) {
    return filterInBands(image, k / 2, image.type(), [&](const cv::Mat& source, cv::Mat& target, int) {
        cv::GaussianBlur(source, target, cv::Size(k, k), sigma, 0, cv::BORDER_DEFAULT | cv::BORDER_ISOLATED);
    });
}

cv::Mat medianBlur(const cv::Mat& image, int k) {
    return filterInBands(image, k / 2, image.type(),
                         [&](const cv::Mat& source, cv::Mat& target, int) { cv::medianBlur(source, target, k); });
}

cv::Mat withTexture(const cv::Mat& base, const cv::Mat& image, int k, double sigma, double share) {
    return filterInBands(image, k / 2, CV_32FC3, [&](const cv::Mat& source, cv::Mat& target, int from) {
        cv::Mat full, blurred;
        source.convertTo(full, CV_32F);
        cv::GaussianBlur(full, blurred, cv::Size(k, k), sigma, 0, cv::BORDER_DEFAULT | cv::BORDER_ISOLATED);
        cv::subtract(full, blurred, blurred);
        base.rowRange(from, from + source.rows).convertTo(full, CV_32F);
        cv::addWeighted(full, 1, blurred, share, 0, target);
    });
}

cv::Mat boundedGauss(const cv::Mat& image, double sigma) {
    const int taps = 2 * int(std::ceil(3 * sigma)) + 1;
    if (taps <= kMaxTaps) return gaussianBlur(image, taps, sigma);
    const double factor = double(kMaxTaps) / taps;
    cv::Mat small;
    cv::resize(image, small, scaledSize(image.size(), factor), 0, 0, cv::INTER_AREA);
    small = gaussianBlur(small, kMaxTaps, sigma * factor);
    cv::Mat restored;
    cv::resize(small, restored, image.size(), 0, 0, cv::INTER_CUBIC);
    return restored;
}

cv::Mat inpaintAround(const cv::Mat& image, const cv::Mat& spots, double radius) {
    cv::Mat result = image.clone();
    const cv::Rect bounds = cv::boundingRect(spots);
    if (bounds.empty()) return result;
    // The fill reads the known pixels within its radius of the spots, and their distances
    // within that radius again.
    const int margin = 3 * int(std::ceil(radius)) + 8;
    const cv::Rect area =
        cv::Rect(bounds.x - margin, bounds.y - margin, bounds.width + 2 * margin, bounds.height + 2 * margin) &
        cv::Rect(0, 0, image.cols, image.rows);
    cv::Mat filled;
    cv::inpaint(image(area), spots(area), filled, radius, cv::INPAINT_TELEA);
    filled.copyTo(result(area));
    return result;
}

}  // namespace retouch
