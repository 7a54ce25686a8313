#include "app/engine/ai/retouch_extra.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "app/engine/ai/retouch_filters.h"
#include "app/models/adjustments.h"

namespace {

// The lens map is computed on this many points per side and then enlarged: the per-pixel
// work is only the resize and the remap.
constexpr int kGridPoints = 64;

int sign(double v) { return (v > 0) - (v < 0); }

// A filled ellipse at `value` (limited to 0..1) over what is there; centre and semi-axes in
// fractions of the mask.
void fill(cv::Mat& mask, double cx, double cy, double rx, double ry, double value) {
    if (value <= 0) return;
    const cv::Point centre(int(std::lround(cx * mask.cols)), int(std::lround(cy * mask.rows)));
    const cv::Size axes(std::max(1, int(std::lround(rx * mask.cols))), std::max(1, int(std::lround(ry * mask.rows))));
    cv::ellipse(mask, centre, axes, 0, 0, 360, cv::Scalar::all(std::min(value, 1.0)), cv::FILLED, cv::LINE_8);
}

}  // namespace

cv::Mat RetouchExtra::lensDistortion(const cv::Mat& image, double amount) {
    const double width = image.cols, height = image.rows;
    const double k = -0.18 * amount;
    const double cx = width / 2, cy = height / 2;
    const double radius = std::sqrt(cx * cx + cy * cy);
    const double zoom = k >= 0 ? 1.0 : 1.0 + k;

    cv::Mat mapX(kGridPoints, kGridPoints, CV_32F), mapY(kGridPoints, kGridPoints, CV_32F);
    const double last = kGridPoints - 1;
    for (int i = 0; i < kGridPoints; ++i) {
        for (int j = 0; j < kGridPoints; ++j) {
            const double u = (j / last * width - cx) / radius;
            const double v = (i / last * height - cy) / radius;
            const double m = (1 + k * (u * u + v * v)) * zoom;
            mapX.at<float>(i, j) = float(u * m * radius + cx);
            mapY.at<float>(i, j) = float(v * m * radius + cy);
        }
    }
    cv::resize(mapX, mapX, image.size(), 0, 0, cv::INTER_CUBIC);
    cv::resize(mapY, mapY, image.size(), 0, 0, cv::INTER_CUBIC);
    cv::Mat corrected;
    cv::remap(image, corrected, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REFLECT);
    return corrected;
}

std::optional<cv::Mat> RetouchExtra::lineRegions(const std::vector<Face>& faces, const Adjustments& adjustments,
                                                 int width, int height, bool lower) {
    if (faces.empty()) return std::nullopt;
    const AdjustmentFields& f = adjustments.fields();
    cv::Mat mask = cv::Mat::zeros(height, width, CV_32F);
    double sigma = 1;
    for (const Face& face : faces) sigma = std::max(sigma, 0.05 * face.w() * width);
    for (const Face& face : faces) {
        const auto& p = face.landmarks();
        const double x = face.x(), w = face.w(), h = face.h(), middle = x + w / 2;
        const double mcx = (p[3].x + p[4].x) / 2, mcy = (p[3].y + p[4].y) / 2;
        const double chin = face.y() + h;
        if (!lower) {
            fill(mask, middle, chin + 0.25 * h, 0.38 * w, 0.22 * h, f.neckLines);
            fill(mask, mcx, mcy, 0.26 * w, 0.09 * h, f.lipLines);
            continue;
        }
        fill(mask, mcx, (p[2].y + mcy) / 2, 0.22 * w, 0.06 * h, 1);
        fill(mask, mcx, chin - 0.1 * h, 0.32 * w, 0.14 * h, 1);
        for (const FacePoint& corner : {p[3], p[4]})
            fill(mask, corner.x + sign(corner.x - middle) * 0.12 * w, mcy + 0.05 * h, 0.12 * w, 0.2 * h, 1);
        // The mouth itself stays: both semi-axes follow the mouth's width.
        const double d = std::abs(p[4].x - p[3].x);
        cv::ellipse(mask, cv::Point(int(std::lround(mcx * width)), int(std::lround(mcy * height))),
                    cv::Size(std::max(1, int(std::lround(0.7 * d * width))), std::max(1, int(std::lround(0.35 * d * width)))),
                    0, 0, 360, cv::Scalar::all(0), cv::FILLED, cv::LINE_8);
    }
    // Through the bounded blur: at 12 megapixels the feather would take hundreds of taps.
    return retouch::boundedGauss(mask, sigma);
}
