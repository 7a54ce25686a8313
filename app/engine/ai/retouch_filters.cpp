#include "app/engine/ai/retouch_filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "app/engine/ai/retouch_pixels.h"
#include "app/engine/bands.h"

namespace {

// Rows per band of a neighbourhood filter: a share of the image's rows, so a preview's rows
// still make bands for every core, between these bounds and at least four times the filter's
// reach, so the rows read around a band stay a small share of it.
constexpr int kBandShare = 32, kMinBandRows = 16, kMaxBandRows = 128;

// Scratch images of one run of bands: made at the first band's size and reused by the next,
// so the allocator does not hand back, and the system fault in, fresh pages for every band.
using FilterScratch = std::array<cv::Mat, 4>;

// `filter(source, kept, out, scratch, from)` over the rows of `image` in bands on the cores,
// into a result of `type`, for the bands that hold any of the `wanted` rows (the others 0).
// Each band filters its rows together with `reach` rows on either side, cut off at the image's
// edges, as an image of its own (its first row is row `from` of the image): the border rule
// then applies at the image's edges alone, and the rows it keeps (`kept` of `source`, written
// to `out`, the result's rows) see all they would see in one call. A few neighbouring bands
// run on one thread with one scratch.
template <typename Filter>
cv::Mat filterInBands(const cv::Mat& image, int reach, int type, cv::Range wanted, Filter&& filter) {
    const cv::Range all(0, image.rows);
    wanted = wanted == cv::Range::all() ? all : cv::Range(std::max(wanted.start, 0), std::min(wanted.end, image.rows));
    cv::Mat result = retouch::fullSize(image.size(), type);
    if (wanted != all) result.setTo(0);
    if (wanted.start >= wanted.end) return result;
    const int rows = std::max(std::clamp(image.rows / kBandShare, kMinBandRows, kMaxBandRows), 4 * reach);
    const int first = wanted.start / rows, bands = (wanted.end + rows - 1) / rows - first;
    const int runs = std::min(bands, 2 * std::max(cv::getNumThreads(), 1));
    cv::parallel_for_(cv::Range(0, runs), [&](const cv::Range& range) {
        FilterScratch scratch;
        for (int band = first + range.start * bands / runs; band < first + range.end * bands / runs; ++band) {
            const int top = band * rows, bottom = std::min(image.rows, top + rows);
            const int from = std::max(0, top - reach), to = std::min(image.rows, bottom + reach);
            cv::Mat out = result.rowRange(top, bottom);
            filter(image.rowRange(from, to), cv::Range(top - from, bottom - from), out, scratch, from);
        }
    });
    return result;
}

// Columns per strip of a pass down a float image: a multiple of 64 so every value keeps the
// place in the vector steps of OpenCV's column filter that it has in one call on all columns.
constexpr int kStripColumns = 64;

// GaussianBlur of a float image as its two passes, each cut where it needs no neighbours:
// across in bands of rows, then down in strips of columns, so no band filters the rows around
// it a second time. The bytes are one call's, which also keeps its pass across as floats.
cv::Mat floatGaussianBlur(const cv::Mat& image, int k, double sigma, cv::Range wanted) {
    const int reach = k / 2;
    const cv::Mat kernel = cv::getGaussianKernel(k, sigma, CV_32F), one = cv::Mat::ones(1, 1, CV_32F);
    constexpr int border = cv::BORDER_DEFAULT | cv::BORDER_ISOLATED;
    const cv::Range read(std::max(0, wanted.start - reach), std::min(image.rows, wanted.end + reach));
    cv::Mat across = retouch::fullSize({image.cols, read.size()}, image.type());
    engine::forEachBand(across, [&](cv::Range rows, engine::BandScratch&) {
        cv::Mat out = across.rowRange(rows);
        cv::sepFilter2D(image.rowRange(read.start + rows.start, read.start + rows.end), out, CV_32F, kernel, one,
                        cv::Point(-1, -1), 0, border);
    });
    cv::Mat result = retouch::fullSize(image.size(), image.type());
    if (wanted.size() != image.rows) result.setTo(0);
    const int strips = (image.cols + kStripColumns - 1) / kStripColumns;
    cv::parallel_for_(cv::Range(0, strips), [&](const cv::Range& range) {
        const cv::Range columns(range.start * kStripColumns, std::min(image.cols, range.end * kStripColumns));
        cv::Mat down;
        cv::sepFilter2D(across.colRange(columns), down, CV_32F, one, kernel, cv::Point(-1, -1), 0, border);
        down.rowRange(wanted.start - read.start, wanted.end - read.start).copyTo(result(wanted, columns));
    });
    return result;
}

}  // namespace

namespace retouch {

cv::Size scaledSize(cv::Size size, double factor) {
    return {std::max(1, int(std::lround(size.width * factor))), std::max(1, int(std::lround(size.height * factor)))};
}

cv::Mat gaussianBlur(const cv::Mat& image, int k, double sigma, cv::Range rows) {
    if (image.depth() == CV_32F) {
        const cv::Range wanted = rows == cv::Range::all() ? cv::Range(0, image.rows)
                                                          : cv::Range(std::max(rows.start, 0), std::min(rows.end, image.rows));
        if (wanted.start >= wanted.end) return cv::Mat::zeros(image.size(), image.type());
        return floatGaussianBlur(image, k, sigma, wanted);
    }
    // The fixed-point blur of bytes rounds once, after both passes: it stays one call per band.
    return filterInBands(image, k / 2, image.type(), rows,
                         [&](const cv::Mat& source, cv::Range kept, cv::Mat& out, FilterScratch& scratch, int) {
                             cv::GaussianBlur(source, scratch[0], cv::Size(k, k), sigma, 0,
                                              cv::BORDER_DEFAULT | cv::BORDER_ISOLATED);
                             scratch[0].rowRange(kept).copyTo(out);
                         });
}

cv::Mat medianBlur(const cv::Mat& image, int k) {
    return filterInBands(image, k / 2, image.type(), cv::Range::all(),
                         [&](const cv::Mat& source, cv::Range kept, cv::Mat& out, FilterScratch& scratch, int) {
                             cv::medianBlur(source, scratch[0], k);
                             scratch[0].rowRange(kept).copyTo(out);
                         });
}

cv::Mat withTexture(const cv::Mat& base, const cv::Mat& image, int k, double sigma, double share, cv::Range rows) {
    return filterInBands(image, k / 2, CV_32FC3, rows,
                         [&](const cv::Mat& source, cv::Range kept, cv::Mat& out, FilterScratch& scratch, int from) {
                             cv::Mat &full = scratch[0], &blurred = scratch[1], &texture = scratch[2], &under = scratch[3];
                             source.convertTo(full, CV_32F);
                             cv::GaussianBlur(full, blurred, cv::Size(k, k), sigma, 0,
                                              cv::BORDER_DEFAULT | cv::BORDER_ISOLATED);
                             // Only the kept rows: the others are the neighbours' own.
                             cv::subtract(full.rowRange(kept), blurred.rowRange(kept), texture);
                             base.rowRange(from + kept.start, from + kept.end).convertTo(under, CV_32F);
                             cv::addWeighted(under, 1, texture, share, 0, out);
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
    cv::Mat restored = fullSize(image.size(), image.type());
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
    cv::Mat result = copied(image);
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
