#include "app/engine/finish.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "app/engine/bands.h"
#include "app/engine/cv_util.h"
#include "app/engine/overlay_image.h"

namespace {

using engine::BandScratch;
// Long side of the reduced grey plane that clarity blurs.
constexpr double kClaritySide = 400;
// Long side of the noise field: the grain keeps its size relative to the picture.
constexpr double kGrainSide = 2000;
constexpr int kVignetteSamples = 128;
// Fixed point of the vignette mask: this value is a factor of 1.
constexpr double kVignetteOne = 16384;
// From this perspective value on, the squeezed corners meet (0.2 per unit from each side).
constexpr double kPerspectiveLimit = 2.5;

// `size` scaled so that its long side becomes `side`, each side at least 2.
cv::Size scaledToLongSide(cv::Size size, double side) {
    const double k = side / std::max(size.width, size.height);
    return {std::max(2, int(std::round(size.width * k))),
            std::max(2, int(std::round(size.height * k)))};
}

// Converts a float band back to 8 bits (nearest, saturated) into the image's own rows.
void storeBand(const cv::Mat& floatBand, cv::Mat& band) {
    floatBand.convertTo(band, CV_8U);
}

// Scratch slots of the effects' bands.
enum Slot : std::size_t {
    kPixels,
    kSpread,
    kPlane,
    kPlane2,
    kPlane3,
    kBytes,
    kBytes3,
    kOpacity
};

}  // namespace

void Finish::_merge3(const cv::Mat& plane, cv::Mat& merged) {
    const std::array<cv::Mat, 3> planes = {plane, plane, plane};
    cv::merge(planes.data(), planes.size(), merged);
}

void Finish::clarity(cv::Mat& image, double amount) {
    cv::Mat blurred;
    {
        cv::Mat grey;
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
        cv::resize(grey, blurred, scaledToLongSide(image.size(), kClaritySide), 0, 0,
                   cv::INTER_AREA);
    }
    cv::GaussianBlur(blurred, blurred, cv::Size(0, 0), 6, 0, cv::BORDER_DEFAULT);
    cv::resize(blurred, blurred, image.size(), 0, 0, cv::INTER_LINEAR);

    engine::forEachBand(image, [&](cv::Range rows, BandScratch& scratch) {
        cv::Mat band = image.rowRange(rows);
        const int n = rows.size();
        // The grey of the band's own rows: the same values as the whole photo's grey plane.
        cv::Mat grey = scratch.rows(kBytes, CV_8U, n);
        cv::cvtColor(band, grey, cv::COLOR_BGR2GRAY);
        cv::Mat lightness = scratch.rows(kPlane, CV_32F, n);
        grey.convertTo(lightness, CV_32F, 1.0 / 255);
        cv::Mat detail = scratch.rows(kPlane2, CV_32F, n);
        blurred.rowRange(rows).convertTo(detail, CV_32F, 1.0 / 255);
        cv::subtract(lightness, detail, detail);
        // 4 L (1 - L): 1 at mid-grey, 0 at black and white.
        cv::Mat weight = scratch.rows(kPlane3, CV_32F, n);
        lightness.convertTo(weight, CV_32F, -1, 1);
        cv::multiply(lightness, weight, weight, 4);
        cv::multiply(detail, weight, detail, amount * 0.8 * 255);
        cv::Mat pixels = scratch.rows(kPixels, CV_32FC3, n);
        band.convertTo(pixels, CV_32F);
        cv::Mat spread = scratch.rows(kSpread, CV_32FC3, n);
        _merge3(detail, spread);
        cv::add(pixels, spread, pixels);
        storeBand(pixels, band);
    });
}

void Finish::vignette(cv::Mat& image, double amount) {
    cv::Mat mask;
    {
        cv::Mat samples(kVignetteSamples, kVignetteSamples, CV_32F);
        for (int i = 0; i < kVignetteSamples; ++i) {
            for (int j = 0; j < kVignetteSamples; ++j) {
                const double v = (i + 0.5) / kVignetteSamples * 2 - 1;
                const double u = (j + 0.5) / kVignetteSamples * 2 - 1;
                // 0 at the centre, 1 at the corners.
                const double r = std::sqrt(u * u + v * v) / 1.4142135623730951;
                const double t = std::clamp((r - 0.35) / 0.65, 0.0, 1.0);
                const double s = t * t * (3 - 2 * t);
                samples.at<float>(i, j) = float((1 - s * amount * 0.65) * kVignetteOne);
            }
        }
        samples.convertTo(mask, CV_16U);
    }
    // Stretched to the photo's aspect: the darkening follows an ellipse of its proportions.
    cv::resize(mask, mask, image.size(), 0, 0, cv::INTER_CUBIC);

    engine::forEachBand(image, [&](cv::Range rows, BandScratch& scratch) {
        cv::Mat band = image.rowRange(rows);
        const int n = rows.size();
        cv::Mat spread = scratch.rows(kSpread, CV_16UC3, n);
        _merge3(mask.rowRange(rows), spread);
        // In whole numbers: a byte times the fixed-point factor stays below 2^24, so the
        // product scaled back is exact in floating point, and the one rounding left is the
        // conversion's to the nearest byte: the bytes of pixels times factors in floats.
        cv::Mat product = scratch.rows(kPixels, CV_32SC3, n);
        cv::multiply(band, spread, product, 1, CV_32S);
        product.convertTo(band, CV_8U, 1 / kVignetteOne);
    });
}

void Finish::grain(cv::Mat& image, double amount) { _addGrain(image, _grainNoise(image.size(), amount, cv::theRNG())); }

void Finish::apply(cv::Mat& image, double clarityAmount, double vignetteAmount, double grainAmount) {
    if (!(grainAmount > 0) || (clarityAmount == 0 && vignetteAmount == 0)) {
        if (clarityAmount != 0) clarity(image, clarityAmount);
        if (vignetteAmount != 0) vignette(image, vignetteAmount);
        if (grainAmount > 0) grain(image, grainAmount);
        return;
    }
    // The noise does not depend on the pixels and is made on few cores: it is made meanwhile
    // on a thread of its own, from a copy of this thread's generator, which then moves on as
    // if it had made the noise itself.
    cv::RNG generator = cv::theRNG();
    const cv::Size size = image.size();
    std::future<cv::Mat> noise =
        std::async(std::launch::async, [&] { return _grainNoise(size, grainAmount, generator); });
    if (clarityAmount != 0) clarity(image, clarityAmount);
    if (vignetteAmount != 0) vignette(image, vignetteAmount);
    cv::Mat field = noise.get();
    cv::theRNG() = generator;
    _addGrain(image, field);
}

cv::Mat Finish::_grainNoise(cv::Size imageSize, double amount, cv::RNG& generator) {
    const cv::Size fieldSize = scaledToLongSide(imageSize, kGrainSide);
    cv::Mat field(fieldSize, CV_32F);
    generator.fill(field, cv::RNG::NORMAL, 0, 1);
    cv::GaussianBlur(field, field, cv::Size(3, 3), 0.6, 0, cv::BORDER_DEFAULT);
    cv::Mat noise;
    // 128 stands for no grain.
    field.convertTo(noise, CV_8U, amount * 12, 128);
    return noise;
}

void Finish::_addGrain(cv::Mat& image, cv::Mat noise) {
    cv::resize(noise, noise, image.size(), 0, 0, cv::INTER_LINEAR);

    engine::forEachBand(image, [&](cv::Range rows, BandScratch& scratch) {
        cv::Mat band = image.rowRange(rows);
        const int n = rows.size();
        cv::Mat offset = scratch.rows(kPlane, CV_16S, n);
        noise.rowRange(rows).convertTo(offset, CV_16S, 1, -128);
        // The same value on blue, green and red: the grain has no colour.
        cv::Mat spread = scratch.rows(kSpread, CV_16SC3, n);
        _merge3(offset, spread);
        // Whole numbers throughout: their sum saturated to a byte, as in floats.
        cv::add(band, spread, band, cv::noArray(), CV_8U);
    });
}

cv::Mat Finish::perspective(const cv::Mat& image, double vertical, double horizontal) {
    if (std::abs(vertical) >= kPerspectiveLimit || std::abs(horizontal) >= kPerspectiveLimit) {
        throw std::runtime_error("Perspective correction is too strong");
    }
    const double w = image.cols, h = image.rows;
    cv::Point2d topLeft(0, 0), topRight(w, 0), bottomRight(w, h), bottomLeft(0, h);
    const double e = std::abs(vertical) * 0.2;
    if (vertical > 0) {
        topLeft.x = e * w;
        topRight.x = w - e * w;
    } else if (vertical < 0) {
        bottomLeft.x = e * w;
        bottomRight.x = w - e * w;
    }
    const double f = std::abs(horizontal) * 0.2;
    if (horizontal > 0) {
        topLeft.y += f * h;
        bottomLeft.y -= f * h;
    } else if (horizontal < 0) {
        topRight.y += f * h;
        bottomRight.y -= f * h;
    }
    const auto whole = [](cv::Point2d p) {
        return cv::Point2f(float(std::round(p.x)), float(std::round(p.y)));
    };
    const cv::Point2f source[4] = {whole(topLeft), whole(topRight), whole(bottomRight),
                                   whole(bottomLeft)};
    const cv::Point2f target[4] = {{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}};
    cv::Mat corrected;
    cv::warpPerspective(image, corrected, cv::getPerspectiveTransform(source, target), image.size(),
                        cv::INTER_CUBIC, cv::BORDER_REFLECT, cv::Scalar());
    return corrected;
}

bool Finish::frame(cv::Mat& image, std::span<const std::uint8_t> png) {
    if (image.empty() || image.type() != CV_8UC3) return false;
    const cv::Mat overlay = engine::decodeOverlay(png);
    if (overlay.empty()) return false;
    drawFrame(image, overlay);
    return true;
}

void Finish::drawFrame(cv::Mat& image, const cv::Mat& overlay) {
    // Colour and alpha apart once: each band stretches them separately, with the same
    // interpolation on every channel.
    std::vector<cv::Mat> planes = engine::splitMat(overlay);
    const cv::Mat alphaPlane = planes[3];
    planes.pop_back();
    const cv::Mat colourPlanes = engine::mergeMats(planes);
    planes.clear();

    // The frame is stretched to exactly the photo's size; its aspect is not kept.
    const double sx = double(image.cols) / overlay.cols;
    const double sy = double(image.rows) / overlay.rows;
    engine::forEachBand(image, [&](cv::Range rows, BandScratch& scratch) {
        const int n = rows.size();
        // Frame pixel centres onto photo pixel centres, shifted up to the band.
        const cv::Matx23d toBand(sx, 0, sx / 2 - 0.5, 0, sy, sy / 2 - 0.5 - rows.start);
        cv::Mat alpha = scratch.rows(kBytes, CV_8U, n);
        cv::warpAffine(alphaPlane, alpha, toBand, alpha.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        double maxAlpha = 0;
        cv::minMaxLoc(alpha, nullptr, &maxAlpha);
        if (maxAlpha == 0) return;  // the open middle of a frame

        cv::Mat colour = scratch.rows(kBytes3, CV_8UC3, n);
        cv::warpAffine(colourPlanes, colour, toBand, colour.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        cv::Mat frameColour = scratch.rows(kSpread, CV_32FC3, n);
        colour.convertTo(frameColour, CV_32F);
        cv::Mat alphaOnThree = scratch.rows(kBytes3, CV_8UC3, n);  // the colour is read
        _merge3(alpha, alphaOnThree);
        cv::Mat opacity = scratch.rows(kOpacity, CV_32FC3, n);
        alphaOnThree.convertTo(opacity, CV_32F, 1.0 / 255);
        cv::Mat band = image.rowRange(rows);
        cv::Mat pixels = scratch.rows(kPixels, CV_32FC3, n);
        band.convertTo(pixels, CV_32F);
        cv::subtract(frameColour, pixels, frameColour);
        cv::multiply(frameColour, opacity, frameColour, 1);
        cv::add(pixels, frameColour, pixels);
        storeBand(pixels, band);
    });
}
