// The sky: found in the background, deepened or painted with a gradient.
#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "app/engine/ai/ai_retouch.h"
#include "app/engine/ai/retouch_extra.h"
#include "app/engine/ai/retouch_pixels.h"

namespace {

// The sky is found on this many cells per side and the mask then enlarged.
constexpr int kSkyGrid = 128;

struct Gradient {
    std::array<double, 3> top, bottom;  // blue, green, red
};

constexpr std::array<Gradient, 4> kSkies = {{
    {{235, 140, 60}, {250, 215, 170}},   // Clear blue
    {{150, 80, 120}, {90, 170, 255}},    // Sunset
    {{110, 50, 40}, {170, 120, 200}},    // Dusk
    {{205, 200, 195}, {230, 228, 225}},  // Overcast
}};

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// The colour of each row of `sky` painted over `height` rows, top colour in the first row,
// bottom colour in the last.
std::vector<cv::Vec3f> paintedRows(const Gradient& sky, int height) {
    std::vector<cv::Vec3f> rows(std::size_t(std::max(height, 0)));
    for (int i = 0; i < height; ++i) {
        const double d = std::pow(double(i) / std::max(height - 1, 1), 0.8);
        cv::Vec3f& colour = rows[std::size_t(i)];
        for (std::size_t k = 0; k < 3; ++k) colour[int(k)] = float(sky.top[k] + (sky.bottom[k] - sky.top[k]) * d);
    }
    return rows;
}

}  // namespace

cv::Mat RetouchExtra::skyMask(const cv::Mat& c, const PhotoAnalysis& analysis) {
    constexpr std::array<ai::Segment, 1> background = {ai::Segment::background};
    const cv::Mat b = analysis.mask(background, kSkyGrid, kSkyGrid, 0);
    cv::Mat s;
    cv::resize(c, s, cv::Size(kSkyGrid, kSkyGrid), 0, 0, cv::INTER_AREA);
    cv::Mat grid(kSkyGrid, kSkyGrid, CV_32F);
    for (int i = 0; i < kSkyGrid; ++i) {
        // Counted fully in the top 45 % of the picture, not at all below 80 %.
        const double low = clamp01((double(i) / kSkyGrid - 0.45) / 0.35);
        for (int j = 0; j < kSkyGrid; ++j) {
            const cv::Vec3f colour = s.at<cv::Vec3f>(i, j);
            const double blue = colour[0], green = colour[1], red = colour[2];
            const double blueness = clamp01((blue - red - 5) / 35);
            const double brightness = clamp01((0.299 * red + 0.587 * green + 0.114 * blue - 150) / 60);
            grid.at<float>(i, j) = float(b.at<float>(i, j) * (1 - low) * std::max(blueness, brightness));
        }
    }
    cv::GaussianBlur(grid, grid, cv::Size(5, 5), 1.5);
    cv::Mat mask;
    cv::resize(grid, mask, c.size(), 0, 0, cv::INTER_CUBIC);
    return mask;
}

cv::Mat RetouchExtra::sky(const cv::Mat& c, const cv::Mat& mask, std::int64_t style, double enhance) {
    // Both layers are blended band by band where the sky is, over the rows of one copy of C.
    cv::Mat result = retouch::copied(c);
    if (enhance > 0) {
        const cv::Scalar deeper(1 + 0.08 * enhance, 1 - 0.06 * enhance, 1 - 0.18 * enhance);
        AiRetouch::_blendBands(result, mask, 1, [&](cv::Range rows, cv::Mat& deepened, engine::BandScratch&) {
            cv::multiply(result.rowRange(rows), deeper, deepened);
        });
    }
    if (style < 1 || style > std::int64_t(kSkies.size())) return result;
    const std::vector<cv::Vec3f> painted = paintedRows(kSkies[std::size_t(style - 1)], c.rows);
    AiRetouch::_blendBands(result, mask, 1, [&](cv::Range rows, cv::Mat& target, engine::BandScratch&) {
        for (int i = rows.start; i < rows.end; ++i) target.row(i - rows.start).setTo(painted[std::size_t(i)]);
    });
    return result;
}
