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
// of `type`, for the bands that hold any of the `wanted` rows (the others 0). Each band filters
// its rows together with `reach` rows on either side, cut off at the image's edges, as an image
// of its own (its first row is row `from` of the image): the border rule then applies at the
// image's edges alone, and the rows it keeps see all they would see in one call.
template <typename Filter>
cv::Mat filterInBands(const cv::Mat& image, int reach, int type, cv::Range wanted, Filter&& filter) {
    const cv::Range all(0, image.rows);
    wanted = wanted == cv::Range::all() ? all : cv::Range(std::max(wanted.start, 0), std::min(wanted.end, image.rows));
    cv::Mat result = wanted == all ? cv::Mat(image.size(), type) : cv::Mat::zeros(image.size(), type);
    if (wanted.start >= wanted.end) return result;
    const int rows = std::max(kBandRows, 4 * reach);
    const int first = wanted.start / rows, bands = (wanted.end + rows - 1) / rows - first;
    cv::parallel_for_(cv::Range(first, first + bands), [&](const cv::Range& range) {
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

cv::Mat gaussianBlur(const cv::Mat& image, int k, double sigma, cv::Range rows) {
    return filterInBands(image, k / 2, image.type(), rows, [&](const cv::Mat& source, cv::Mat& target, int) {
        cv::GaussianBlur(source, target, cv::Size(k, k), sigma, 0, cv::BORDER_DEFAULT | cv::BORDER_ISOLATED);
    });
}

cv::Mat medianBlur(const cv::Mat& image, int k) {
    return filterInBands(image, k / 2, image.type(), cv::Range::all(),
                         [&](const cv::Mat& source, cv::Mat& target, int) { cv::medianBlur(source, target, k); });
}

cv::Mat withTexture(const cv::Mat& base, const cv::Mat& image, int k, double sigma, double share, cv::Range rows) {
    return filterInBands(image, k / 2, CV_32FC3, rows, [&](const cv::Mat& source, cv::Mat& target, int from) {
        cv::Mat full, blurred;
        source.convertTo(full, CV_32F);
        cv::GaussianBlur(full, blurred, cv::Size(k, k), sigma, 0, cv::BORDER_DEFAULT | cv::BORDER_ISOLATED);
        cv::subtract(full, blurred, blurred);
        base.rowRange(from, from + source.rows).convertTo(full, CV_32F);
        cv::addWeighted(full, 1, blurred, share, 0, target);
    });
}

cv::Mat boundedGauss(const cv::Mat& image, double sigma, cv::Range rows) {
    const int taps = 2 * int(std::ceil(3 * sigma)) + 1;
    if (taps <= kMaxTaps) return gaussianBlur(image, taps, sigma, rows);
    const double factor = double(kMaxTaps) / taps;
    cv::Mat small;
    cv::resize(image, small, scaledSize(image.size(), factor), 0, 0, cv::INTER_AREA);
    // The enlargement's rows read the copy's rows around where they fall (kCubicReach).
    if (rows != cv::Range::all()) {
        const double down = double(small.rows) / image.rows;
        rows = cv::Range(int(std::floor(rows.start * down)) - kCubicReach,
                         int(std::ceil(rows.end * down)) + kCubicReach);
    }
    small = gaussianBlur(small, kMaxTaps, sigma * factor, rows);
    cv::Mat restored;
    cv::resize(small, restored, image.size(), 0, 0, cv::INTER_CUBIC);
    return restored;
}

int gaussReach(double sigma) {
    const int taps = 2 * int(std::ceil(3 * sigma)) + 1;
    if (taps <= kMaxTaps) return taps / 2;
    // A row of the enlargement reads its copy's rows within kCubicReach, each of those the
    // copy's blur reads within kMaxTaps / 2, and each copy row stands for taps / kMaxTaps rows.
    return int(std::ceil((kCubicReach + kMaxTaps / 2 + 1) * double(taps) / kMaxTaps)) + 1;
}

cv::Range rowsReached(const cv::Mat& mask) {
    const cv::Rect reached = cv::boundingRect(mask != 0);
    return {reached.y, reached.y + reached.height};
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
