#include "app/engine/ai/retouch_more.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "app/engine/ai/makeup.h"
#include "app/engine/ai/retouch_pixels.h"

namespace {

using Rgb = RetouchMore::Rgb;

double luma(const Rgb& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

}  // namespace

double RetouchMore::ramp(double v, double lo, double hi) { return std::clamp((v - lo) / (hi - lo), 0.0, 1.0); }

cv::Range RetouchMore::spanAround(double centre, double radius, int size) {
    const double start = std::clamp(std::floor(centre - radius), 0.0, double(size));
    const double end = std::clamp(std::ceil(centre + radius), 0.0, double(size));
    return {int(start), std::max(int(start), int(end))};
}

cv::Mat RetouchMore::enlargeEyes(const cv::Mat& image, const std::vector<Face>& faces, double amount) {
    cv::Mat result = retouch::copied(image);
    const double s = std::clamp(amount, 0.0, 1.0);
    for (const Face& face : faces) {
        for (const FacePoint& eye : {face.landmarks()[0], face.landmarks()[1]}) {
            const double cx = eye.x * image.cols, cy = eye.y * image.rows;
            const double radius = 0.17 * face.w() * image.cols;
            const cv::Range across = spanAround(cx, radius, image.cols), down = spanAround(cy, radius, image.rows);
            if (across.size() <= 3 || down.size() <= 3) continue;
            cv::Mat mapX(down.size(), across.size(), CV_32F), mapY(down.size(), across.size(), CV_32F);
            for (int k = 0; k < down.size(); ++k) {
                for (int l = 0; l < across.size(); ++l) {
                    const double dx = across.start + l - cx, dy = down.start + k - cy;
                    const double q = (dx * dx + dy * dy) / (radius * radius);
                    const double f = q >= 1 ? 1.0 : 1 - 0.14 * s * (1 - q) * (1 - q);
                    mapX.at<float>(k, l) = float(dx * f + cx - across.start);
                    mapY.at<float>(k, l) = float(dy * f + cy - down.start);
                }
            }
            // From the result: an eye overlapping the first sees its warp.
            const cv::Rect area(across.start, down.start, across.size(), down.size());
            const cv::Mat square = result(area).clone();
            cv::Mat warped;
            cv::remap(square, warped, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REFLECT);
            warped.copyTo(result(area));
        }
    }
    return result;
}

void RetouchMore::editEllipse(cv::Mat& image, const ColorEdit& edit, double cx, double cy, double rx, double ry) {
    Makeup::editXY(image, cx, cy, rx, ry, [&](const Rgb& colour, double, double, double d) {
        return edit(colour, 1 - std::clamp((d - 0.45) / 0.55, 0.0, 1.0));
    });
}

void RetouchMore::removeRedEye(cv::Mat& image, const std::vector<Face>& faces, double amount) {
    const ColorEdit edit = [amount](const Rgb& c, double weight) -> std::optional<Rgb> {
        const double m = std::max(c.g, c.b);
        if (c.r < 50 || c.r < 1.5 * m) return std::nullopt;
        const double redness = ramp(c.r / std::max(m, 1.0), 1.5, 2.2);
        return Rgb{c.r + ((c.g + c.b) / 2 - c.r) * weight * amount * redness, c.g, c.b};
    };
    for (const Face& face : faces) {
        const double radius = 0.06 * face.w() * image.cols;
        for (const FacePoint& eye : {face.landmarks()[0], face.landmarks()[1]})
            editEllipse(image, edit, eye.x * image.cols, eye.y * image.rows, radius, radius);
    }
}

void RetouchMore::whitenEyes(cv::Mat& image, const std::vector<Face>& faces, double amount) {
    const ColorEdit edit = [amount](const Rgb& c, double weight) -> std::optional<Rgb> {
        // Dark pixels (iris, lashes) are left.
        const double k = weight * ramp(luma(c), 85, 130) * amount;
        if (k <= 0) return std::nullopt;
        const double red = std::max(c.r - (c.g + c.b) / 2, 0.0);
        const double yellow = std::max((c.r + c.g) / 2 - c.b, 0.0);
        return Rgb{c.r - 0.8 * red * k + 6 * k, c.g + 6 * k, c.b + 0.6 * yellow * k + 6 * k};
    };
    for (const Face& face : faces) {
        for (const FacePoint& eye : {face.landmarks()[0], face.landmarks()[1]})
            editEllipse(image, edit, eye.x * image.cols, eye.y * image.rows, 0.1 * face.w() * image.cols,
                        0.045 * face.h() * image.rows);
    }
}

void RetouchMore::whitenTeeth(cv::Mat& image, const std::vector<Face>& faces, double amount) {
    const ColorEdit edit = [amount](const Rgb& c, double weight) -> std::optional<Rgb> {
        // Lips, gums, tongue and the dark mouth fail one of the three tests.
        const double bright = ramp(luma(c), 95, 140);
        const double colourful = ramp(std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}), 70, 110);
        const double reddish = ramp(c.r - (c.g + c.b) / 2, 25, 45);
        const double k = weight * bright * (1 - colourful) * (1 - reddish) * amount;
        if (k <= 0) return std::nullopt;
        const double yellow = std::max((c.r + c.g) / 2 - c.b, 0.0);
        const double b1 = c.b + 0.75 * yellow * k;
        const double o = (c.r + c.g + b1) / 3;
        return Rgb{c.r + (o - c.r) * 0.4 * k + 10 * k, c.g + (o - c.g) * 0.3 * k + 10 * k, b1 + 10 * k};
    };
    for (const Face& face : faces) {
        const auto& p = face.landmarks();
        const double mouth = std::max(8.0, std::abs(p[4].x - p[3].x) * image.cols);
        editEllipse(image, edit, (p[3].x + p[4].x) / 2 * image.cols, (p[3].y + p[4].y) / 2 * image.rows, 0.6 * mouth,
                    0.3 * mouth);
    }
}
