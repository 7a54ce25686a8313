#pragma once

#include <functional>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "app/engine/ai/photo_analysis.h"

// The small, landmark-placed edits of eyes and mouth: eye enlargement by a radial warp, and
// red-eye, eye whites and teeth edited pixel by pixel inside ellipses. Static, no state.
class RetouchMore {
public:
    RetouchMore() = delete;

    struct Rgb {
        double r, g, b;
    };
    // A pixel's new colour from its colour and its weight (1 inside, fading to 0 at the rim),
    // or none to leave it.
    using ColorEdit = std::function<std::optional<Rgb>(const Rgb& colour, double weight)>;

    // Both eyes of every face magnified, up to 1 / 0.86 at their centres; a new image.
    static cv::Mat enlargeEyes(const cv::Mat& image, const std::vector<Face>& faces, double amount);
    // In place, on CV_8UC3; the amount as passed.
    static void removeRedEye(cv::Mat& image, const std::vector<Face>& faces, double amount);
    static void whitenEyes(cv::Mat& image, const std::vector<Face>& faces, double amount);
    static void whitenTeeth(cv::Mat& image, const std::vector<Face>& faces, double amount);

    // Applies `edit` to the pixels inside the ellipse (centre and radii in pixels), in place.
    static void editEllipse(cv::Mat& image, const ColorEdit& edit, double cx, double cy, double rx, double ry);
    // (v - lo) / (hi - lo) limited to 0..1.
    static double ramp(double v, double lo, double hi);
};
