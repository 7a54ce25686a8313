// The colour stages of hair, skin tone and background light.
#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "app/engine/ai/makeup.h"
#include "app/engine/ai/retouch_more.h"
#include "app/engine/ai/retouch_pixels.h"

namespace {

using retouch::inBands;

constexpr int kHueSteps = 180;

int longSide(const cv::Mat& image) { return std::max(image.cols, image.rows); }

}  // namespace

cv::Mat RetouchMore::hairTable(int shift, double gain) {
    cv::Mat table(1, 256, CV_8UC3);
    for (int i = 0; i < 256; ++i) {
        const uchar hue = i < kHueSteps ? uchar(((i + shift) % kHueSteps + kHueSteps) % kHueSteps) : uchar(i);
        const uchar saturation = uchar(std::clamp(std::lround(i * gain), 0L, 255L));
        table.at<cv::Vec3b>(0, i) = {hue, uchar(i), saturation};
    }
    return table;
}

cv::Mat RetouchMore::hair(const cv::Mat& c, double hue, double saturation, double gloss) {
    cv::Mat result;
    if (hue != 0 || saturation != 0) {
        // std::lround takes halves away from zero: 45 degrees is 23 steps, -45 is -23.
        const cv::Mat table = hairTable(int(std::lround(hue / 2)), saturation + 1);
        result = inBands(c.size(), CV_32FC3, [&](cv::Range rows, cv::Mat& target, engine::BandScratch& scratch) {
            cv::Mat bytes = scratch.rows(0, CV_8UC3, rows.size()), hls = scratch.rows(1, CV_8UC3, rows.size());
            c.rowRange(rows).convertTo(bytes, CV_8U);
            cv::cvtColor(bytes, hls, cv::COLOR_BGR2HLS);
            cv::LUT(hls, table, hls);
            cv::cvtColor(hls, bytes, cv::COLOR_HLS2BGR);
            bytes.convertTo(target, CV_32F);
        });
    } else {
        result = retouch::copied(c);
    }
    if (gloss > 0) {
        const cv::Mat blurred = Makeup::_gauss(result, 0.006 * longSide(c));
        engine::forEachBand(result, [&](cv::Range rows, engine::BandScratch& scratch) {
            cv::Mat detail = scratch.rows(0, CV_32FC3, rows.size());
            cv::Mat band = result.rowRange(rows);
            cv::subtract(band, blurred.rowRange(rows), detail);
            cv::addWeighted(band, 1 + 0.08 * gloss, detail, 1.6 * gloss, 0, band);
        });
    }
    return result;
}

cv::Mat RetouchMore::skinTone(const cv::Mat& c, const cv::Mat& skinMask, double unify, double whiten) {
    const cv::Mat hard = retouch::hardArea(skinMask);
    // Over an empty skin area the average would be 0 and unify would grey the skin.
    const bool unifies = unify > 0 && cv::countNonZero(hard) > 0;
    // Nothing to do: C as it is, not a round trip through Lab.
    if (!unifies && whiten <= 0) return c.clone();
    // L, a and b as planes of their own, split band by band on the cores.
    std::array<cv::Mat, 3> x;
    for (cv::Mat& plane : x) plane.create(c.size(), CV_32F);
    engine::forEachBand(c, [&](cv::Range rows, engine::BandScratch& scratch) {
        cv::Mat scaled = scratch.rows(0, CV_32FC3, rows.size()), lab = scratch.rows(1, CV_32FC3, rows.size());
        c.rowRange(rows).convertTo(scaled, CV_32F, 1.0 / 255);
        cv::cvtColor(scaled, lab, cv::COLOR_BGR2Lab);
        std::array<cv::Mat, 3> planes = {x[0].rowRange(rows), x[1].rowRange(rows), x[2].rowRange(rows)};
        cv::split(lab, planes.data());
    });
    if (unifies) {
        const double sigma = 0.012 * longSide(c);
        const cv::Mat weights = retouch::converted(Makeup::_gauss(skinMask, sigma), CV_32F, 1, 0.001);
        for (int channel = 1; channel < 3; ++channel) {
            cv::Mat& plane = x[std::size_t(channel)];
            const double average = cv::mean(plane, hard)[0];
            const cv::Mat weighted = Makeup::_gauss(retouch::product(plane, skinMask), sigma);
            engine::forEachBand(plane, [&](cv::Range rows, engine::BandScratch& scratch) {
                cv::Mat local = scratch.rows(0, CV_32F, rows.size());
                cv::divide(weighted.rowRange(rows), weights.rowRange(rows), local);
                cv::subtract(local, cv::Scalar::all(average), local);
                cv::Mat band = plane.rowRange(rows);
                cv::addWeighted(band, 1, local, -0.85 * unify, 0, band);
            });
        }
    }
    if (whiten > 0) {
        x[0] = retouch::converted(x[0], CV_32F, 1 - 0.12 * whiten, 14 * whiten);
        x[1] = retouch::converted(x[1], CV_32F, 1 - 0.18 * whiten);
        x[2] = retouch::converted(x[2], CV_32F, 1 - 0.18 * whiten);
    }
    return inBands(c.size(), CV_32FC3, [&](cv::Range rows, cv::Mat& target, engine::BandScratch& scratch) {
        cv::Mat merged = scratch.rows(0, CV_32FC3, rows.size());
        const std::array<cv::Mat, 3> planes = {x[0].rowRange(rows), x[1].rowRange(rows), x[2].rowRange(rows)};
        cv::merge(planes.data(), planes.size(), merged);
        cv::cvtColor(merged, target, cv::COLOR_Lab2BGR);
        target.convertTo(target, CV_32F, 255);
    });
}

cv::Mat RetouchMore::balanceBackground(const cv::Mat& c, const cv::Mat& backgroundMask, double amount) {
    const cv::Mat hard = retouch::hardArea(backgroundMask);
    // Over an empty background the average would be 0 and the balance would darken it.
    if (cv::countNonZero(hard) == 0) return c.clone();
    const cv::Scalar average = cv::mean(c, hard);
    const cv::Mat light = Makeup::_gauss(c, 0.08 * longSide(c));
    const double share = std::clamp(amount, 0.0, 1.0);
    return inBands(c.size(), CV_32FC3, [&](cv::Range rows, cv::Mat& target, engine::BandScratch& scratch) {
        cv::Mat falloff = scratch.rows(0, CV_32FC3, rows.size());
        cv::subtract(light.rowRange(rows), average, falloff);
        cv::addWeighted(c.rowRange(rows), 1, falloff, -share, 0, target);
    });
}
