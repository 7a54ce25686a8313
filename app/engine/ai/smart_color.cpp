#include "app/engine/ai/smart_color.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "app/engine/bands.h"
#include "app/engine/real_number.h"
#include "app/models/adjustments.h"

namespace {

constexpr double kSmallSide = 800;
// A channel spread at or below this is only shifted, never stretched.
constexpr double kFlatSpread = 0.001;

// Per Lab channel: value -> value * gain + offset.
struct ChannelMove {
    double gain;
    double offset;
};

// OpenCV applies the gain and offset in single precision: a value beyond its range (from
// statistics that are far out) is taken as the nearest one it has.
double singlePrecisionValue(double x) {
    constexpr double largest = std::numeric_limits<float>::max();
    return std::clamp(engine::nearestFinite(x), -largest, largest);
}

// The first grey level at which the running count of `histogram` reaches `share` of all
// pixels; 255 when it never does.
int percentileLevel(const cv::Mat& histogram, double total, double share) {
    double running = 0;
    for (int level = 0; level < 256; ++level) {
        running += histogram.at<float>(level);
        if (running >= share * total) return level;
    }
    return 255;
}

// Scratch slots of the colour match's bands.
enum Slot : std::size_t { kUnit, kLab, kLightness, kGreenRed, kBlueYellow };

}  // namespace

cv::Mat SmartColor::_labOf(const cv::Mat& band, engine::BandScratch& scratch) {
    cv::Mat unit = scratch.rows(kUnit, CV_32FC3, band.rows);
    cv::Mat lab = scratch.rows(kLab, CV_32FC3, band.rows);
    band.convertTo(unit, CV_32FC3, 1.0 / 255);
    cv::cvtColor(unit, lab, cv::COLOR_BGR2Lab);
    return lab;
}

cv::Mat SmartColor::_small(const cv::Mat& image) {
    const double scale = std::min(1.0, kSmallSide / std::max(image.cols, image.rows));
    if (scale == 1.0) return image;
    cv::Mat small;
    cv::resize(image, small,
               cv::Size(int(std::round(image.cols * scale)), int(std::round(image.rows * scale))),
               0, 0, cv::INTER_AREA);
    return small;
}

std::vector<double> SmartColor::labStats(const cv::Mat& image) {
    struct BandSums {
        std::array<double, 3> sum{}, sumOfSquares{};
        double count = 0;
    };
    const std::vector<BandSums> bands =
        engine::measureEachBand(image, [&](cv::Range rows, engine::BandScratch& scratch) {
            const cv::Mat lab = _labOf(image.rowRange(rows), scratch);
            cv::Scalar mean, deviation;
            cv::meanStdDev(lab, mean, deviation);
            BandSums sums;
            sums.count = double(lab.total());
            for (int c = 0; c < 3; ++c) {
                sums.sum[c] = sums.count * mean[c];
                sums.sumOfSquares[c] =
                    sums.count * (deviation[c] * deviation[c] + mean[c] * mean[c]);
            }
            return sums;
        });
    BandSums total;
    for (const BandSums& band : bands) {
        for (std::size_t c = 0; c < 3; ++c) {
            total.sum[c] += band.sum[c];
            total.sumOfSquares[c] += band.sumOfSquares[c];
        }
        total.count += band.count;
    }
    std::vector<double> stats(6, 0.0);
    if (total.count == 0) return stats;
    for (std::size_t c = 0; c < 3; ++c) {
        const double m = total.sum[c] / total.count;
        stats[2 * c] = m;
        stats[2 * c + 1] = std::sqrt(std::max(0.0, total.sumOfSquares[c] / total.count - m * m));
    }
    return stats;
}

void SmartColor::match(cv::Mat& image, const std::vector<double>& stats, double strength) {
    if (stats.size() != 6) throw std::invalid_argument("Colour statistics hold six values");
    if (image.empty()) return;
    const std::vector<double> own = labStats(image);
    std::array<ChannelMove, 3> moves{};
    for (std::size_t c = 0; c < 3; ++c) {
        const double m = own[2 * c], s = own[2 * c + 1];
        const double targetMean = stats[2 * c], targetSpread = stats[2 * c + 1];
        const double r = s > kFlatSpread ? engine::nearestFinite(targetSpread / s) : 1.0;
        moves[c] = {singlePrecisionValue(1 + (r - 1) * strength),
                    singlePrecisionValue((targetMean - m * r) * strength)};
    }

    engine::forEachBand(image, [&](cv::Range rows, engine::BandScratch& scratch) {
        const int n = rows.size();
        cv::Mat lab = _labOf(image.rowRange(rows), scratch);
        cv::Mat channels[3] = {scratch.rows(kLightness, CV_32F, n),
                               scratch.rows(kGreenRed, CV_32F, n),
                               scratch.rows(kBlueYellow, CV_32F, n)};
        cv::split(lab, channels);
        for (std::size_t c = 0; c < 3; ++c) {
            channels[c].convertTo(channels[c], CV_32F, moves[c].gain, moves[c].offset);
        }
        cv::merge(channels, 3, lab);
        cv::Mat bgr = scratch.rows(kUnit, CV_32FC3, n);
        cv::cvtColor(lab, bgr, cv::COLOR_Lab2BGR);
        cv::Mat band = image.rowRange(rows);
        bgr.convertTo(band, CV_8UC3, 255);
    });
}

Adjustments SmartColor::autoColor(const cv::Mat& image, const Adjustments& adjustments) {
    const cv::Mat small = _small(image);

    cv::Mat unit;
    small.convertTo(unit, CV_32FC3, 1.0 / 255);
    const cv::Scalar bgr = cv::mean(unit);
    unit.release();
    const double blue = bgr[0], green = bgr[1], red = bgr[2];
    const double d = red > 0.001 ? blue / red : 1.0;
    const double temperature = std::clamp(0.7 * 4 * (d - 1) / (d + 1), -0.6, 0.6);
    const double tint =
        green > 0.001 ? std::clamp(0.6 * (1 - ((red + blue) / 2) / green) / 0.2, -0.5, 0.5) : 0.0;

    cv::Mat grey;
    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    cv::Scalar greyMean, greyDeviation;
    {
        cv::Mat greyUnit;
        grey.convertTo(greyUnit, CV_32F, 1.0 / 255);
        cv::meanStdDev(greyUnit, greyMean, greyDeviation);
    }
    cv::Mat histogram;
    {
        const int channel = 0, bins = 256;
        const float range[] = {0, 256};
        const float* ranges[] = {range};
        cv::calcHist(&grey, 1, &channel, cv::Mat(), histogram, 1, &bins, ranges);
    }
    const double total = double(grey.total());
    const int low = percentileLevel(histogram, total, 0.02);
    const int high = percentileLevel(histogram, total, 0.98);

    const double mu = std::clamp(greyMean[0], 0.02, 0.98);
    const double sigma = greyDeviation[0];
    const AdjustmentFields& f = adjustments.fields();
    return adjustments.copyWith({
        .exposure = std::clamp(0.8 * std::log2(0.46 / mu), -1.5, 1.5),
        .contrast = std::clamp(0.8 * (0.21 - sigma) / 0.21, -0.3, 0.5),
        .highlights = high >= 246   ? -0.35
                      : high >= 200 ? 0.0
                                    : 0.15,
        .shadows = low <= 7    ? 0.25
                   : low <= 40 ? 0.0
                               : -0.15,
        .temperature = temperature,
        .tint = tint,
        .vibrance = std::max(f.vibrance, 0.1),
    });
}
