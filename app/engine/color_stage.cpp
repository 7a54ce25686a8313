// The colour stage: saturation, vibrance and the eight HSL bands, applied in 8-bit HLS space
// through 256-entry tables.
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "app/engine/bands.h"
#include "app/engine/editor_engine.h"
#include "app/engine/real_number.h"
#include "app/models/adjustments.h"

namespace {

constexpr int kHueLevels = 180;  // 8-bit H is hue in degrees / 2

double saturationPercent(const HslAdjust& adjust) {
    return adjust.saturation() * 100 + 100;
}
double luminanceLevel(const HslAdjust& adjust) {
    return adjust.luminance() * 100 + 128;
}
double hueShift(const HslAdjust& adjust) {
    return adjust.hue();
}
double luminanceShift(const HslAdjust& adjust) {
    return adjust.luminance();
}

bool anyBand(const Adjustments& adjustments, EditorEngine::BandValue shift) {
    return std::any_of(kHslBands.begin(), kHslBands.end(),
                       [&](HslBand band) { return shift(adjustments.hslFor(band)) != 0; });
}

// Scratch slots of the colour stage's bands.
enum Slot : std::size_t { kHls, kHue, kLightness, kSaturation, kByHue, kGain, kWeight, kLevels };

}  // namespace

void EditorEngine::_color(cv::Mat& image, const Adjustments& adjustments) {
    const AdjustmentFields& f = adjustments.fields();
    cv::Mat saturationTable, saturationByHue, lightnessByHue, hueTable;
    if (f.saturation != 0 || f.vibrance != 0) {
        saturationTable.create(1, 256, CV_8U);
        for (int i = 0; i < 256; ++i) {
            saturationTable.at<uchar>(i) = uchar(_saturationCurve(adjustments, i / 255.0));
        }
    }
    // The tables by hue look at the hue before it is shifted: the hue table comes last.
    if (adjustments.hasHsl()) {
        saturationByHue = _hueLut(adjustments, saturationPercent);
        if (anyBand(adjustments, luminanceShift))
            lightnessByHue = _hueLut(adjustments, luminanceLevel);
        if (anyBand(adjustments, hueShift)) {
            hueTable.create(1, 256, CV_8U);
            for (int i = 0; i < 256; ++i) {
                if (i >= kHueLevels) {
                    hueTable.at<uchar>(i) = uchar(i);
                    continue;
                }
                const double shifted = std::round(
                    engine::nearestFinite(i + _hueValue(adjustments, hueShift, 2.0 * i) / 2));
                double wrapped = std::fmod(shifted, double(kHueLevels));
                if (wrapped < 0) wrapped += kHueLevels;
                hueTable.at<uchar>(i) = uchar(wrapped);
            }
        }
    }

    // Every step works on single pixels, so the image goes through in bands, which keeps
    // the HLS planes and the float planes of the lightness step small, and each band is
    // written back into its own rows once it has been read.
    engine::forEachBand(image, [&](cv::Range rows, engine::BandScratch& scratch) {
        const int n = rows.size();
        cv::Mat hls = scratch.rows(kHls, CV_8UC3, n);
        cv::Mat band = image.rowRange(rows);
        cv::cvtColor(band, hls, cv::COLOR_BGR2HLS);
        cv::Mat planes[3] = {scratch.rows(kHue, CV_8U, n), scratch.rows(kLightness, CV_8U, n),
                             scratch.rows(kSaturation, CV_8U, n)};
        cv::split(hls, planes);
        cv::Mat& hue = planes[0];
        cv::Mat& lightness = planes[1];
        cv::Mat& saturation = planes[2];

        if (!saturationTable.empty()) cv::LUT(saturation, saturationTable, saturation);
        if (!saturationByHue.empty()) {
            cv::Mat factor = scratch.rows(kByHue, CV_8U, n);
            cv::LUT(hue, saturationByHue, factor);
            cv::multiply(saturation, factor, saturation, 0.01);
        }
        if (!lightnessByHue.empty()) {
            cv::Mat level = scratch.rows(kByHue, CV_8U, n);
            cv::LUT(hue, lightnessByHue, level);
            cv::Mat gain = scratch.rows(kGain, CV_32F, n);
            level.convertTo(gain, CV_32F, 0.006, -0.768);  // 0.6 l at the pixel's hue
            // Weighted by the pixel's saturation, so grey pixels keep their lightness.
            cv::Mat weight = scratch.rows(kWeight, CV_32F, n);
            saturation.convertTo(weight, CV_32F, 1.0 / 255);
            cv::multiply(gain, weight, gain);
            cv::Mat levels = scratch.rows(kLevels, CV_32F, n);
            lightness.convertTo(levels, CV_32F);
            cv::multiply(levels, gain, gain);
            cv::add(levels, gain, levels);
            levels.convertTo(lightness, CV_8U);
        }
        if (!hueTable.empty()) cv::LUT(hue, hueTable, hue);

        cv::merge(planes, 3, hls);
        cv::cvtColor(hls, band, cv::COLOR_HLS2BGR);
    });
}

int EditorEngine::_saturationCurve(const Adjustments& adjustments, double x) {
    const AdjustmentFields& f = adjustments.fields();
    const double x1 = x * (f.saturation + 1);
    const double y = f.vibrance > 0 ? x1 + 0.6 * f.vibrance * x1 * (1 - x1) * (1 - x1) * 1.5
                                    : x1 + 0.6 * f.vibrance * x1 * (1 - x1);
    return engine::roundClamped(std::clamp(y, 0.0, 1.0) * 255, 0, 255);
}

double EditorEngine::_hueValue(const Adjustments& adjustments, BandValue f, double degrees) {
    for (std::size_t i = 0; i < kHslBands.size(); ++i) {
        const HslBand band = kHslBands[i];
        const HslBand next = kHslBands[(i + 1) % kHslBands.size()];
        const double lo = centreHue(band);
        double hi = centreHue(next);
        if (hi <= lo) hi += 360;
        const double x = degrees < lo ? degrees + 360 : degrees;
        if (lo <= x && x < hi) {
            const double t = (x - lo) / (hi - lo);
            return f(adjustments.hslFor(band)) * (1 - t) + f(adjustments.hslFor(next)) * t;
        }
    }
    return f(adjustments.hslFor(HslBand::red));
}

cv::Mat EditorEngine::_hueLut(const Adjustments& adjustments, BandValue f) {
    cv::Mat table(1, 256, CV_8U);
    const uchar neutral = uchar(engine::roundClamped(f(HslAdjust()), 0, 255));
    for (int i = 0; i < 256; ++i) {
        table.at<uchar>(i) =
            i < kHueLevels ? uchar(engine::roundClamped(_hueValue(adjustments, f, 2.0 * i), 0, 255))
                           : neutral;
    }
    return table;
}
