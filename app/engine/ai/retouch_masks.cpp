#include "app/engine/ai/retouch_masks.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "app/engine/ai/retouch_filters.h"
#include "app/engine/ai/retouch_pixels.h"
#include "app/engine/bands.h"

namespace {

constexpr int kGrid = PhotoAnalysis::kGrid;

// The Gaussian of `taps` and `sigma` along the rows of `lines` (BORDER_DEFAULT), as one axis
// of GaussianBlur.
cv::Mat blurredAlong(const cv::Mat& lines, int taps, double sigma) {
    cv::Mat blurred;
    const cv::Mat across = cv::getGaussianKernel(taps, sigma, CV_32F), still = cv::Mat::ones(1, 1, CV_32F);
    cv::sepFilter2D(lines, blurred, CV_32F, across, still, cv::Point(-1, -1), 0, cv::BORDER_DEFAULT);
    return blurred;
}

// The steps of the mask along one axis applied to each row of `lines` (one value per grid
// cell): enlarged linearly to `length`, then the bounded Gaussian of `sigma` (none below half
// a pixel) as retouch::boundedGauss takes it along that axis.
cv::Mat lineAlongAxis(const cv::Mat& lines, int length, double sigma) {
    cv::Mat enlarged;
    cv::resize(lines, enlarged, cv::Size(length, lines.rows), 0, 0, cv::INTER_LINEAR);
    if (sigma < 0.5) return enlarged;
    const int taps = 2 * int(std::ceil(3 * sigma)) + 1;
    if (taps <= retouch::kMaxTaps) return blurredAlong(enlarged, taps, sigma);
    const double factor = double(retouch::kMaxTaps) / taps;
    cv::Mat small;
    cv::resize(enlarged, small, cv::Size(retouch::scaledSize({length, 1}, factor).width, lines.rows), 0, 0,
               cv::INTER_AREA);
    cv::Mat restored;
    cv::resize(blurredAlong(small, retouch::kMaxTaps, sigma * factor), restored, enlarged.size(), 0, 0,
               cv::INTER_CUBIC);
    return restored;
}

// lineAlongAxis on bands of rows on the cores: no step mixes rows.
cv::Mat alongAxis(const cv::Mat& lines, int length, double sigma) {
    cv::Mat result(lines.rows, length, CV_32F);
    engine::forEachBand(result, [&](cv::Range rows, engine::BandScratch&) {
        lineAlongAxis(lines.rowRange(rows), length, sigma).copyTo(result.rowRange(rows));
    });
    return result;
}

// The columns of `response` (one row per cell) where that cell's response is not zero.
std::vector<cv::Range> reaches(const cv::Mat& response) {
    std::vector<cv::Range> spans(std::size_t(response.rows), cv::Range(0, 0));
    for (int cell = 0; cell < response.rows; ++cell) {
        const float* values = response.ptr<float>(cell);
        int first = 0, last = response.cols;
        while (first < last && values[first] == 0) ++first;
        while (last > first && values[last - 1] == 0) --last;
        spans[std::size_t(cell)] = cv::Range(first, last);
    }
    return spans;
}

}  // namespace

namespace retouch {

cv::Mat softMask(const PhotoAnalysis& analysis, std::span<const ai::Segment> classes, cv::Size size, double feather) {
    cv::Mat sum = cv::Mat::zeros(kGrid, kGrid, CV_32F);
    for (const ai::Segment segment : classes) {
        const PhotoAnalysis::Map& map = analysis.segments()[std::size_t(segment)];
        sum += cv::Mat(kGrid, kGrid, CV_32F, const_cast<float*>(map.data()));
    }
    const double sigma = std::max(size.width, size.height) * feather;
    // Down the picture: each grid column through the steps, one picture row per row.
    const cv::Mat down = alongAxis(sum.t(), size.height, sigma).t();
    // Across it: each cell's response along a picture row.
    const cv::Mat across = alongAxis(cv::Mat::eye(kGrid, kGrid, CV_32F), size.width, sigma);
    const std::vector<cv::Range> spans = reaches(across);
    cv::Mat mask = retouch::fullSize(size, CV_32F);
    engine::forEachBand(mask, [&](cv::Range rows, engine::BandScratch&) {
        for (int y = rows.start; y < rows.end; ++y) {
            float* out = mask.ptr<float>(y);
            std::fill(out, out + size.width, 0.0f);
            const float* weights = down.ptr<float>(y);
            for (int cell = 0; cell < kGrid; ++cell) {
                const float weight = weights[cell];
                if (weight == 0) continue;
                const float* response = across.ptr<float>(cell);
                for (int x = spans[std::size_t(cell)].start; x < spans[std::size_t(cell)].end; ++x)
                    out[x] += weight * response[x];
            }
        }
    });
    return mask;
}

}  // namespace retouch
