#pragma once

#include <functional>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "app/engine/ai/photo_analysis.h"

// The small, landmark-placed edits of eyes and mouth: eye enlargement by a radial warp, and
// red-eye, eye whites and teeth edited pixel by pixel inside ellipses; and the colour stages of
// hair, skin tone and background light on the float image C. Static, no state.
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
    // The pixels of [centre - radius, centre + radius] on one axis, clipped to 0..size.
    static cv::Range spanAround(double centre, double radius, int size);

    // The colour stages take C (CV_32FC3, 0..255) and return a new image of it, to be blended
    // by the caller through the stage's mask; `skinTone` and `balanceBackground` also measure
    // where the mask is above one half, and leave that step out when no pixel is.
    // Hue turned by `hue` degrees and saturation scaled by 1 + `saturation`, then `gloss`
    // (0..1) lifts the hair by up to 8 % and its strand detail by up to 1.6 times.
    static cv::Mat hair(const cv::Mat& c, double hue, double saturation, double gloss);
    // The HLS table of `hair`: hue (OpenCV's half degrees, 0..179) turned by `shift` and
    // wrapped, lightness kept, saturation scaled by `gain` and limited to 255 (1 x 256, CV_8UC3).
    static cv::Mat hairTable(int shift, double gain);
    // The skin's colour pulled toward its own average by `unify`, lightened and paled by
    // `whiten` (both 0..1).
    static cv::Mat skinTone(const cv::Mat& c, const cv::Mat& skinMask, double unify, double whiten);
    // The background's large-scale fall-off of light taken out by `amount` (limited to 0..1).
    static cv::Mat balanceBackground(const cv::Mat& c, const cv::Mat& backgroundMask, double amount);
};
