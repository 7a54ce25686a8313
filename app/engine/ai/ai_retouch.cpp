// The retouch's order of stages and its shared operations: blurs, the blend, the face-region
// and eye masks, eye brightening and the background stage.
#include "app/engine/ai/ai_retouch.h"

#include <algorithm>
#include <cmath>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <utility>
#include <vector>

#include "app/engine/ai/makeup.h"
#include "app/engine/ai/retouch_extra.h"
#include "app/engine/ai/retouch_filters.h"
#include "app/engine/ai/retouch_inputs.h"
#include "app/engine/ai/retouch_more.h"
#include "app/engine/ai/retouch_masks.h"
#include "app/engine/ai/retouch_pixels.h"
#include "app/models/adjustments.h"

namespace {

constexpr std::array<ai::Segment, 1> kBackground = {ai::Segment::background};
constexpr double kBackgroundFeather = 0.006;
// The background blur is computed on a copy this long at most.
constexpr double kFastBlurSide = 640;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

int sign(double v) { return (v > 0) - (v < 0); }

// A filled ellipse: centre and radii in fractions of the mask, its weight, angle in degrees.
struct Oval {
    double cx, cy, rx, ry, weight, angle = 0;
};

// One oval feathered on a patch around it: the patch and where it lies in a mask of `size`;
// an empty patch where it has no weight or lies outside.
std::pair<cv::Rect, cv::Mat> feathered(const Oval& oval, cv::Size size) {
    const auto [cx, cy, rx, ry, weight, angle] = oval;
    if (weight <= 0) return {};
    const int width = size.width, height = size.height;
    const int a = std::max(1, int(std::lround(rx * width)));
    const int b = std::max(1, int(std::lround(ry * height)));
    const double sigma = std::max(1.0, 0.35 * std::min(a, b));
    const int t = int(std::ceil(3 * sigma));
    const int u = int(std::lround(cx * width)), v = int(std::lround(cy * height));
    const long half = long(std::max(a, b)) + t;
    const int left = int(std::clamp(u - half, 0L, long(width))), right = int(std::clamp(u + half + 1, 0L, long(width)));
    const int top = int(std::clamp(v - half, 0L, long(height))),
              bottom = int(std::clamp(v + half + 1, 0L, long(height)));
    if (left >= right || top >= bottom) return {};
    cv::Mat patch = cv::Mat::zeros(bottom - top, right - left, CV_32F);
    cv::ellipse(patch, cv::Point(u - left, v - top), cv::Size(a, b), angle, 0, 360, cv::Scalar::all(clamp01(weight)),
                -1, cv::LINE_8);
    // Through the bounded blur: a large face's feather would take hundreds of taps.
    return {cv::Rect(left, top, right - left, bottom - top), retouch::boundedGauss(patch, sigma)};
}

// The ovals feathered side by side on the cores, then laid over `mask` keeping the larger value
// where they meet, which no order changes.
void drawOvals(cv::Mat& mask, const std::vector<Oval>& ovals) {
    std::vector<std::pair<cv::Rect, cv::Mat>> patches(ovals.size());
    cv::parallel_for_(cv::Range(0, int(ovals.size())), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i)
            patches[std::size_t(i)] = feathered(ovals[std::size_t(i)], mask.size());
    });
    for (const auto& [area, patch] : patches) {
        if (patch.empty()) continue;
        cv::Mat region = mask(area);
        cv::max(region, patch, region);
    }
}

}  // namespace

cv::Mat AiRetouch::apply(cv::Mat image, const Adjustments& recipe, const PhotoAnalysis& given) {
    const Adjustments adjustments = retouch::boundedAmounts(recipe);
    const PhotoAnalysis analysis = retouch::boundedFaces(given);
    const AdjustmentFields& f = adjustments.fields();
    const std::vector<Face>& faces = analysis.faces();
    const bool anyFace = !faces.empty();

    // Phase A, on the 8-bit image.
    if (f.faceSlim > 0 && anyFace) image = _slimFaces(image, faces, f.faceSlim);
    if (anyFace && (f.noseSlim > 0 || f.cheekPlump > 0 || f.smile > 0 || f.doubleChin > 0))
        image = RetouchExtra::shapeFaces(image, faces, adjustments);
    if (f.eyeEnlarge > 0 && anyFace) image = RetouchMore::enlargeEyes(image, faces, f.eyeEnlarge);
    if (f.blemish > 0) image = _removeBlemishes(image, analysis, f.blemish);
    if (f.tattoo > 0) image = RetouchExtra::removeTattoos(image, analysis, f.tattoo);
    if (f.clothBlemish > 0) {
        constexpr std::array<ai::Segment, 1> clothes = {ai::Segment::clothes};
        image = _removeBlemishes(image, analysis, f.clothBlemish, clothes, false);
    }
    if (f.redEye > 0 || f.eyeWhiten > 0 || f.teethWhiten > 0 || f.catchlight > 0) {
        image = retouch::copied(image);
        if (f.redEye > 0) RetouchMore::removeRedEye(image, faces, f.redEye);
        if (f.eyeWhiten > 0) RetouchMore::whitenEyes(image, faces, f.eyeWhiten);
        if (f.teethWhiten > 0) RetouchMore::whitenTeeth(image, faces, f.teethWhiten);
        if (f.catchlight > 0) Makeup::apply(image, faces, adjustments);
    }

    // Phase B, on C.
    cv::Mat c = retouch::converted(image, CV_32F);
    if (f.skinSmooth > 0) _smoothSkin(c, image, adjustments, analysis);
    if (f.evenTone > 0 || f.shine > 0) _evenToneAndShine(c, adjustments, analysis);
    _faceRegionStage(c, image, adjustments, analysis);
    if (f.clothWrinkle > 0) _clothWrinkles(c, image, adjustments, analysis);
    if (f.skinUnify > 0 || f.skinWhiten > 0) _skinTone(c, adjustments, analysis);
    if (f.skinTexture != 0 && f.skinTextureAmount > 0) _skinFinish(c, adjustments, analysis);
    if (f.hairHue != 0 || f.hairSaturation != 0 || f.hairGloss > 0) _hair(c, adjustments, analysis);
    if (f.stubble > 0 && anyFace) _stubble(c, image, adjustments, analysis);
    if (anyFace && (f.neckLines > 0 || f.lipLines > 0)) _lines(c, image, adjustments, analysis);
    if (f.whiteHair > 0) _greyHair(c, adjustments, analysis);
    if (f.skyEnhance > 0 || f.skyStyle != 0) _sky(c, adjustments, analysis);
    if (f.bgBalance > 0) _balanceBackground(c, adjustments, analysis);
    if (f.bgClean > 0) _cleanBackground(c, image, adjustments, analysis);
    if (f.clothSmooth > 0) _smoothClothes(c, image, adjustments, analysis);
    image.release();
    if (f.eyeBrighten > 0 && anyFace) _brightenEyes(c, adjustments, analysis);
    if (f.bgBokeh > 0) _bokeh(c, adjustments, analysis);
    if (f.bgBlur > 0 || f.bgLight != 0 || f.bgSaturation != 0 || f.bgColor != 0) _background(c, adjustments, analysis);
    return retouch::converted(c, CV_8U);
}

cv::Mat AiRetouch::_gauss(const cv::Mat& image, double sigma, cv::Range rows) {
    return retouch::boundedGauss(image, std::max(sigma, 0.8), rows);
}

cv::Mat AiRetouch::_fastBlur(const cv::Mat& image, double fraction) {
    const double c = std::min(1.0, kFastBlurSide / std::max(image.cols, image.rows));
    cv::Mat small;
    cv::resize(image, small, retouch::scaledSize(image.size(), c), 0, 0, cv::INTER_AREA);
    const double sigma = std::max(0.8, fraction * std::max(small.cols, small.rows));
    small = retouch::gaussianBlur(small, 2 * int(std::ceil(3 * sigma)) + 1, sigma);
    cv::Mat restored;
    cv::resize(small, restored, image.size(), 0, 0, cv::INTER_CUBIC);
    return restored;
}

cv::Mat AiRetouch::_blend(const cv::Mat& base, const cv::Mat& target, const cv::Mat& mask, double amount) {
    cv::Mat result = base.clone();
    _blendInto(result, target, mask, amount);
    return result;
}

void AiRetouch::_blendInto(cv::Mat& base, const cv::Mat& target, const cv::Mat& mask, double amount) {
    engine::forEachBand(base, [&](cv::Range rows, engine::BandScratch&) {
        const cv::Mat weight = mask.rowRange(rows);
        if (cv::countNonZero(weight) == 0) return;
        retouch::blendRows(base.rowRange(rows), target.rowRange(rows), weight, amount);
    });
}

std::optional<cv::Mat> AiRetouch::_faceRegions(const std::vector<Face>& faces, const Adjustments& adjustments,
                                               int width, int height) {
    const AdjustmentFields& f = adjustments.fields();
    if (faces.empty() || (f.eyeBags <= 0 && f.foreheadWrinkle <= 0 && f.eyeWrinkle <= 0 && f.nasolabial <= 0))
        return std::nullopt;
    std::vector<Oval> ovals;
    for (const Face& face : faces) {
        const auto& p = face.landmarks();
        const double w = face.w(), h = face.h(), middle = face.x() + w / 2;
        ovals.push_back({(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2 - 0.3 * h, 0.3 * w, 0.1 * h, f.foreheadWrinkle});
        for (const FacePoint& eye : {p[0], p[1]}) {
            const int s = sign(eye.x - middle);
            ovals.push_back({eye.x, eye.y + 0.11 * h, 0.11 * w, 0.045 * h, f.eyeBags});
            ovals.push_back({eye.x + 0.17 * w * s, eye.y + 0.01 * h, 0.06 * w, 0.06 * h, f.eyeWrinkle});
        }
        const FacePoint nose = p[2];
        for (const FacePoint& corner : {p[3], p[4]}) {
            const int s = sign(corner.x - middle);
            ovals.push_back({(nose.x + corner.x) / 2 + 0.06 * w * s, (nose.y + corner.y) / 2, 0.05 * w, 0.1 * h,
                             f.nasolabial, -20.0 * s});
        }
    }
    cv::Mat mask = retouch::fullSize({width, height}, CV_32F);
    mask.setTo(0);
    drawOvals(mask, ovals);
    return mask;
}

cv::Mat AiRetouch::_eyeMask(const std::vector<Face>& faces, int width, int height) {
    cv::Mat mask = cv::Mat::zeros(height, width, CV_32F);
    double largest = 1;
    for (const Face& face : faces) {
        const double r = 0.09 * face.w() * width;
        largest = std::max(largest, r);
        for (const FacePoint& eye : {face.landmarks()[0], face.landmarks()[1]}) {
            cv::circle(mask, cv::Point(int(std::lround(eye.x * width)), int(std::lround(eye.y * height))),
                       int(std::lround(r)), cv::Scalar::all(1), -1, cv::LINE_8);
        }
    }
    // The rows the discs' blur reaches alone: the others stay 0.
    const double sigma = 0.35 * largest;
    const cv::Range discs = retouch::rowsReached(mask), reach(discs.start - retouch::gaussReach(sigma),
                                                               discs.end + retouch::gaussReach(sigma));
    if (discs.empty()) return mask;
    cv::Mat blurred = retouch::boundedGauss(mask, sigma, reach);
    if (reach.start > 0) blurred.rowRange(0, reach.start).setTo(0);
    if (reach.end < blurred.rows) blurred.rowRange(reach.end, blurred.rows).setTo(0);
    return blurred;
}

void AiRetouch::_brightenEyes(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis) {
    const double amount = adjustments.fields().eyeBrighten;
    const cv::Mat eyes = _eyeMask(analysis.faces(), c.cols, c.rows);
    _blendBands(c, eyes, 0.85, [&](cv::Range rows, cv::Mat& brighter, engine::BandScratch&) {
        c.rowRange(rows).convertTo(brighter, CV_32F, 1 + 0.22 * amount, -8 * amount);
    });
}

void AiRetouch::_background(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis) {
    const AdjustmentFields& f = adjustments.fields();
    const cv::Mat m = retouch::softMask(analysis, kBackground, c.size(), kBackgroundFeather);
    if (f.bgBlur > 0) _blendInto(c, _fastBlur(c, 0.03 * f.bgBlur + 0.004), m, 1);
    if (f.bgLight != 0) {
        _blendBands(c, m, 1, [&](cv::Range rows, cv::Mat& lit, engine::BandScratch&) {
            c.rowRange(rows).convertTo(lit, CV_32F, 1 + 0.6 * f.bgLight);
        });
    }
    if (f.bgSaturation != 0) {
        const double s = f.bgSaturation;
        // Pushed away from grey by s, or mixed toward it by -s.
        _blendBands(c, m, s >= 0 ? 1 : -s, [&](cv::Range rows, cv::Mat& target, engine::BandScratch& scratch) {
            const int n = rows.size();
            cv::Mat plane = scratch.rows(1, CV_32F, n);
            cv::cvtColor(c.rowRange(rows), plane, cv::COLOR_BGR2GRAY);
            if (s < 0) {
                cv::cvtColor(plane, target, cv::COLOR_GRAY2BGR);
                return;
            }
            cv::Mat grey = scratch.rows(2, CV_32FC3, n);
            cv::cvtColor(plane, grey, cv::COLOR_GRAY2BGR);
            cv::addWeighted(c.rowRange(rows), 1 + s, grey, -s, 0, target);
        });
    }
    if (f.bgColor != 0) {
        const cv::Scalar plate(f.bgColor & 0xFF, (f.bgColor >> 8) & 0xFF, (f.bgColor >> 16) & 0xFF);
        _blendBands(c, m, 1, [&](cv::Range, cv::Mat& target, engine::BandScratch&) { target.setTo(plate); });
    }
}
