// Face slimming: the cheek and jaw contour drawn toward the nose line by a local remap.
#include <algorithm>
#include <cmath>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "app/engine/ai/ai_retouch.h"

namespace {

// Rectangles of this many pixels or fewer on a side are left alone.
constexpr int kSmallestSide = 7;

int sign(double v) { return (v > 0) - (v < 0); }

}  // namespace

double AiRetouch::_smoothstep(double t) { return t * t * (3 - 2 * t); }

cv::Mat AiRetouch::_slimFaces(const cv::Mat& image, const std::vector<Face>& faces, double amount) {
    const int width = image.cols, height = image.rows;
    cv::Mat result = retouch::copied(image);
    for (const Face& face : faces) {
        const auto& p = face.landmarks();
        const double fw = face.w() * width;
        const double margin = 0.4 * fw;
        const int x0 = std::max(0, int(std::floor(face.x() * width - margin)));
        const int x1 = std::min(width, int(std::ceil((face.x() + face.w()) * width + margin)));
        const double yEye = std::min(p[0].y, p[1].y) * height;
        const double yBottom = (face.y() + face.h()) * height + 0.2 * face.h() * height;
        const int y0 = std::max(0, int(std::floor(yEye)));
        const int y1 = std::min(height, int(std::ceil(yBottom)));
        if (x1 - x0 <= kSmallestSide || y1 - y0 <= kSmallestSide) continue;

        const double strength = 0.07 * std::clamp(amount, 0.0, 1.0) * fw;
        const double nose = p[2].x * width;
        const double fall = 1 - 0.8;
        // How far each column moves at a row weight of 1, signed (the sign is exact in any order).
        std::vector<double> pull(std::size_t(x1 - x0));
        for (int j = 0; j < x1 - x0; ++j) {
            const double dx = x0 + j - nose;
            const double e = std::abs(dx) / (0.5 * fw) - 0.9;
            pull[std::size_t(j)] = std::exp(-e * e / 0.2048) * sign(dx);
        }
        cv::Mat mapX(y1 - y0, x1 - x0, CV_32F), mapY(y1 - y0, x1 - x0, CV_32F);
        cv::parallel_for_(cv::Range(0, mapX.rows), [&](const cv::Range& rows) {
            for (int i = rows.start; i < rows.end; ++i) {
                const double u = (y0 + i - yEye) / (yBottom - yEye);
                const double rowWeight = _smoothstep(std::clamp(u / 0.45, 0.0, 1.0)) *
                                         (1 - _smoothstep(std::clamp((u - 0.8) / fall, 0.0, 1.0))) * strength;
                float* xs = mapX.ptr<float>(i);
                float* ys = mapY.ptr<float>(i);
                // Each pixel is taken from farther out than itself: the contour moves inward.
                for (int j = 0; j < mapX.cols; ++j) {
                    xs[j] = float(j + pull[std::size_t(j)] * rowWeight);
                    ys[j] = float(i);
                }
            }
        });
        const cv::Rect area(x0, y0, x1 - x0, y1 - y0);
        cv::Mat warped;
        cv::remap(image(area), warped, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REFLECT);
        warped.copyTo(result(area));
    }
    return result;
}
