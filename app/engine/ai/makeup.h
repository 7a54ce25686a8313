#pragma once

#include <functional>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "app/engine/ai/photo_analysis.h"
#include "app/engine/ai/retouch_more.h"

class Adjustments;

// The finishing touches of the portrait retouch: catchlights in the eyes, a matte, satin or
// dewy skin finish and a lens-like background blur with round highlights. Static, no state.
class Makeup {
public:
    Makeup() = delete;

    using Rgb = RetouchMore::Rgb;
    // A pixel's new colour from its colour, its offsets nx and ny from the ellipse's centre in
    // radii, and d = nx^2 + ny^2 (below 1 inside); none to leave it.
    using PixelEdit = std::function<std::optional<Rgb>(const Rgb& colour, double nx, double ny, double d)>;

    // The catchlights of every face, on CV_8UC3 in place: a small disc up and left of each eye
    // centre lightened toward white by up to 85 % of `catchlight`.
    static void apply(cv::Mat& image, const std::vector<Face>& faces, const Adjustments& adjustments);
    // `edit` on each pixel inside the ellipse (centre and radii in pixels), CV_8UC3 in place;
    // nothing when its box is at most one pixel wide or high.
    static void editXY(cv::Mat& image, double cx, double cy, double rx, double ry, const PixelEdit& edit);
    // Style 1 "Matte", 2 "Satin", 3 "Dewy" at `amount` (limited to 0..1) on CV_32FC3; any other
    // style a copy. A new image for the caller to blend through the skin.
    static cv::Mat skinFinish(const cv::Mat& image, std::int64_t style, double amount);
    // The disc-blurred light of the background alone, at most 900 pixels long and enlarged back,
    // the disc growing with `amount` (0..1): a new CV_32FC3 for the caller to blend through
    // `mask`.
    static cv::Mat bokeh(const cv::Mat& image, const cv::Mat& mask, double amount);

    // The portrait retouch's bounded Gaussian.
    static cv::Mat _gauss(const cv::Mat& image, double sigma);
};
