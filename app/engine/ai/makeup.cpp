/*
 * Adds the last portrait effects. The catchlights change 8-bit pixels in place, one small ellipse
 * at a time, through a callback that gets the colour and its place in the ellipse. The skin
 * finishes and the bokeh return new images and leave their input alone, since the caller blends
 * them through a mask. The finishes do their arithmetic in bands of rows, but blur the whole image
 * beforehand because a blur needs rows beyond its own band.
 */
#include "app/engine/ai/makeup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "app/engine/ai/ai_retouch.h"
#include "app/engine/ai/retouch_filters.h"
#include "app/engine/ai/retouch_pixels.h"
#include "app/models/adjustments.h"

namespace {

// The bokeh is computed on a copy this long at most.
constexpr double kBokehSide = 900;

// Limits before rounding, so the cast to a byte cannot wrap; a NaN fails the test v > 0 and
// becomes 0.
uchar stored(double v) { return v > 0 ? uchar(std::lround(std::min(v, 255.0))) : uchar(0); }

cv::Mat threeOf(const cv::Mat& plane) {
    cv::Mat merged;
    const std::array<cv::Mat, 3> planes = {plane, plane, plane};
    cv::merge(planes.data(), planes.size(), merged);
    return merged;
}

}  // namespace

void Makeup::apply(cv::Mat& image, const std::vector<Face>& faces, const Adjustments& adjustments) {
    const double amount = adjustments.fields().catchlight;
    const PixelEdit catchlight = [amount](const Rgb& c, double, double, double d) -> std::optional<Rgb> {
        const double s = (1 - RetouchMore::ramp(d, 0.2, 1)) * amount * 0.85;
        // Each channel moves the fraction s of its distance to 255: at s = 0.5, 100 becomes 177.5.
        return Rgb{c.r + (255 - c.r) * s, c.g + (255 - c.g) * s, c.b + (255 - c.b) * s};
    };
    for (const Face& face : faces) {
        const double fw = face.w() * image.cols, fh = face.h() * image.rows;
        for (const FacePoint& eye : {face.landmarks()[0], face.landmarks()[1]}) {
            // Both radii come from the face's width, so the spot is round even when the box is not
            // square. A face 500 pixels wide and 600 high gets a radius of 6.5, shifted 6 left and
            // 7.2 up.
            editXY(image, eye.x * image.cols - 0.012 * fw, eye.y * image.rows - 0.012 * fh, 0.013 * fw, 0.013 * fw,
                   catchlight);
        }
    }
}

void Makeup::editXY(cv::Mat& image, double cx, double cy, double rx, double ry, const PixelEdit& edit) {
    const cv::Range across = RetouchMore::spanAround(cx, rx, image.cols), down = RetouchMore::spanAround(cy, ry, image.rows);
    if (across.size() <= 1 || down.size() <= 1) return;
    cv::Mat pixels = image(down, across).clone();
    for (int i = 0; i < pixels.rows; ++i) {
        cv::Vec3b* row = pixels.ptr<cv::Vec3b>(i);
        for (int j = 0; j < pixels.cols; ++j) {
            // Measured from the pixel's centre, hence the 0.5, and divided by the radii, so the
            // ellipse becomes the unit circle and d < 1 is its inside.
            const double nx = (across.start + j + 0.5 - cx) / rx, ny = (down.start + i + 0.5 - cy) / ry;
            const double d = nx * nx + ny * ny;
            if (!(d < 1)) continue;
            cv::Vec3b& p = row[j];
            // OpenCV stores blue first, so the channels are swapped on the way into the edit and
            // back on the way out.
            const std::optional<Rgb> colour = edit({double(p[2]), double(p[1]), double(p[0])}, nx, ny, d);
            if (colour) p = cv::Vec3b(stored(colour->b), stored(colour->g), stored(colour->r));
        }
    }
    pixels.copyTo(image(down, across));
}

cv::Mat Makeup::skinFinish(const cv::Mat& image, std::int64_t style, double amount) {
    const double a = std::clamp(amount, 0.0, 1.0);
    const double l = std::max(image.cols, image.rows);
    switch (style) {
    case 1: {  // Matte: the shine above the local surface taken out.
        const cv::Mat blurred = _gauss(image, 0.008 * l);
        return retouch::inBands(image.size(), image.type(), [&](cv::Range rows, cv::Mat& target, engine::BandScratch& scratch) {
            cv::Mat shine = scratch.rows(0, image.type(), rows.size());
            cv::subtract(image.rowRange(rows), blurred.rowRange(rows), shine);
            // Drops the negative differences: pixels darker than their surroundings are not shine
            // and would otherwise be lifted.
            cv::max(shine, cv::Scalar::all(0), shine);
            // At a = 1 a pixel of 220 over a local 180 has a shine of 40 and becomes 220 - 34 - 3
            // = 183.
            cv::addWeighted(image.rowRange(rows), 1, shine, -0.85 * a, -3 * a, target);
        });
    }
    case 2: {  // Satin: a little softer and lighter.
        const cv::Mat blurred = _gauss(image, 0.006 * l);
        const double e = 0.12 * a;
        return retouch::inBands(image.size(), image.type(), [&](cv::Range rows, cv::Mat& target, engine::BandScratch&) {
            // The two weights add up to 1, so the mix itself keeps flat areas at their level; only
            // the 5 * a lightens them.
            cv::addWeighted(image.rowRange(rows), 1 - e, blurred.rowRange(rows), e, 5 * a, target);
        });
    }
    case 3: {  // Dewy: a glow spread from the highlights.
        const cv::Mat highlight =
            retouch::inBands(image.size(), CV_32F, [&](cv::Range rows, cv::Mat& target, engine::BandScratch& scratch) {
                cv::Mat grey = scratch.rows(0, CV_32F, rows.size());
                cv::cvtColor(image.rowRange(rows), grey, cv::COLOR_BGR2GRAY);
                // Computes (grey - 150) / 90: 195 gives 0.5, 255 about 1.17, and 150 or darker
                // ends at 0 after the limit below.
                grey.convertTo(target, CV_32F, 1.0 / 90, -150.0 / 90);
                cv::max(target, cv::Scalar::all(0), target);
            });
        const cv::Mat glow = _gauss(highlight, 0.005 * l);
        return retouch::inBands(image.size(), image.type(), [&](cv::Range rows, cv::Mat& target, engine::BandScratch& scratch) {
            cv::Mat glow3 = scratch.rows(0, CV_32FC3, rows.size());
            const std::array<cv::Mat, 3> planes = {glow.rowRange(rows), glow.rowRange(rows), glow.rowRange(rows)};
            cv::merge(planes.data(), planes.size(), glow3);
            // A glow of 0.5 at a = 1 adds 27.5 + 3 to all three channels, so the sheen is neutral
            // in colour.
            cv::addWeighted(image.rowRange(rows), 1, glow3, 55 * a, 3 * a, target);
        });
    }
    default: return image.clone();
    }
}

cv::Mat Makeup::bokeh(const cv::Mat& image, const cv::Mat& mask, double amount) {
    // Capped at 1, so a small image is processed at its own size and not enlarged.
    const double f = std::min(1.0, kBokehSide / std::max(image.cols, image.rows));
    const cv::Size reduced = retouch::scaledSize(image.size(), f);
    cv::Mat small, smallMask;
    cv::resize(image, small, reduced, 0, 0, cv::INTER_AREA);
    cv::resize(mask, smallMask, reduced, 0, 0, cv::INTER_AREA);
    const cv::Mat m = threeOf(smallMask);
    // In linear light, cubed, so that the bright spots of the background dominate the disc.
    cv::Mat g;
    small.convertTo(g, CV_32FC3, 1.0 / 255);
    cv::Mat weighted;
    cv::multiply(g, g, weighted);
    cv::multiply(weighted, g, weighted);
    cv::multiply(weighted, m, weighted);
    // At 900 pixels the radius runs from 5 at amount 0 to 27 at amount 1; the floor of 2 keeps a
    // real disc on tiny images.
    const int r = std::max(2, int(std::lround(std::max(reduced.width, reduced.height) * (0.006 + 0.024 * amount))));
    cv::Mat disc = cv::Mat::zeros(2 * r + 1, 2 * r + 1, CV_32F);
    cv::circle(disc, cv::Point(r, r), r, cv::Scalar::all(1), -1);
    // Weights that sum to 1 keep an evenly lit area at its brightness.
    disc /= cv::sum(disc)[0];
    // The light's three planes and the mask's one (its three planes are one plane thrice) filtered
    // side by side on the cores: one call on three channels filters them one after another.
    std::array<cv::Mat, 4> planes, discs;
    cv::split(weighted, planes.data());
    planes[3] = smallMask;
    // Each index reads one plane and writes its own slot in discs, so the threads need no lock.
    cv::parallel_for_(cv::Range(0, int(planes.size())), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i)
            cv::filter2D(planes[std::size_t(i)], discs[std::size_t(i)], -1, disc, cv::Point(-1, -1), 0, cv::BORDER_DEFAULT);
    });
    cv::Mat lit, coverage;
    cv::merge(discs.data(), 3, lit);
    // The small offset keeps the divisor above zero where the disc meets no background at all; the
    // light there is zero too, so the quotient stays zero.
    threeOf(discs[3]).convertTo(coverage, CV_32FC3, 1, 0.0001);
    // Each pixel the disc average of the background's light only: the person does not bleed in.
    cv::divide(lit, coverage, lit);
    // The cube root undoes the cubing, which must wait until after the division: light and
    // coverage are averages and only their quotient is a cubed colour.
    cv::pow(lit, 1.0 / 3, lit);
    lit.convertTo(lit, CV_32FC3, 255);
    cv::Mat result;
    cv::resize(lit, result, image.size(), 0, 0, cv::INTER_CUBIC);
    return result;
}

cv::Mat Makeup::_gauss(const cv::Mat& image, double sigma) { return AiRetouch::_gauss(image, sigma); }
