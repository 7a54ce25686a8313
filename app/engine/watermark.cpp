#include "app/engine/watermark.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "app/engine/bands.h"
#include "app/engine/overlay_image.h"
#include "app/l10n/tr.h"

namespace {

constexpr int kLastPosition = 8;
constexpr double kMarginShare = 0.03;
constexpr int kNarrowest = 8;
constexpr int kLowest = 2;

// Scratch slots of the blend's bands.
enum Slot : std::size_t { kPixels, kColour, kOpacity };

int nearest(double x) { return int(std::lround(x)); }

}  // namespace

Watermark::Watermark(std::vector<std::uint8_t> image, int position, double size, double opacity)
    : image_(std::move(image)), position_(position), size_(size), opacity_(opacity) {}

cv::Rect Watermark::_placement(cv::Size photo, cv::Size markSize) const {
    const int W = photo.width, H = photo.height;
    const int margin = nearest(kMarginShare * std::min(W, H));
    const int w = std::min(std::max(nearest(W * size_), kNarrowest), W);
    const int h =
        std::min(std::max(nearest(w * (double(markSize.height) / markSize.width)), kLowest), H);
    const std::array<int, 3> xs = {margin, (W - w) / 2, W - w - margin};
    const std::array<int, 3> ys = {margin, (H - h) / 2, H - h - margin};
    return {std::clamp(xs[position_ % 3], 0, W - w), std::clamp(ys[position_ / 3], 0, H - h), w, h};
}

void Watermark::apply(cv::Mat& image) const {
    if (image.empty() || image.type() != CV_8UC3) return;
    if (position_ < 0 || position_ > kLastPosition) {
        throw std::runtime_error(l10n::tr("Watermark position must be 0 to 8").toStdString());
    }
    engine::drawOrDescribe(
        [&] { _draw(image); },
        [](const QString& error) {
            return l10n::tr("Could not draw the watermark: {error}", {{"error", error}});
        });
}

void Watermark::_draw(cv::Mat& image) const {
    const cv::Mat mark = engine::requireOverlay(image_);
    const cv::Rect region = _placement(image.size(), mark.size());
    cv::Mat colour, opacity;
    {
        cv::Mat resized;
        cv::resize(mark, resized, region.size(), 0, 0, cv::INTER_AREA);
        std::array<cv::Mat, 4> planes;
        cv::split(resized, planes.data());
        cv::merge(planes.data(), 3, colour);
        const std::array<cv::Mat, 3> alpha = {planes[3], planes[3], planes[3]};
        cv::merge(alpha.data(), alpha.size(), opacity);
    }
    // A mark as wide as the photo would make full-size float images: the blend goes in bands.
    cv::Mat covered = image(region);
    engine::forEachBand(covered, [&](cv::Range rows, engine::BandScratch& scratch) {
        const int n = rows.size();
        cv::Mat a = scratch.rows(kOpacity, CV_32FC3, n);
        opacity.rowRange(rows).convertTo(a, CV_32F, opacity_ / 255);
        cv::Mat f = scratch.rows(kColour, CV_32FC3, n);
        colour.rowRange(rows).convertTo(f, CV_32F);
        cv::Mat band = covered.rowRange(rows);
        cv::Mat p = scratch.rows(kPixels, CV_32FC3, n);
        band.convertTo(p, CV_32F);
        cv::subtract(f, p, f);
        cv::multiply(f, a, f);
        cv::add(p, f, p);
        p.convertTo(band, CV_8U);
    });
}
