#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "app/engine/ai/photo_analysis.h"

class Adjustments;

// Retouch operations beyond the portrait pipeline's own stages; static, no state.
class RetouchExtra {
public:
    RetouchExtra() = delete;

    // Corrects barrel (amount > 0) or pincushion (amount < 0) distortion, amount -1..1, on
    // any image type remap takes; a new image of the same size and type, the input untouched.
    // A positive amount zooms in so that no empty corners appear.
    static cv::Mat lensDistortion(const cv::Mat& image, double amount);

    // Soft region masks (CV_32F, width x height) of every face: with `lower` false the neck
    // and the lips at the amounts `neckLines` and `lipLines`; with `lower` true the beard area
    // at full strength, the mouth left out. None without faces.
    static std::optional<cv::Mat> lineRegions(const std::vector<Face>& faces, const Adjustments& adjustments,
                                              int width, int height, bool lower);

    // Nose, cheeks, smile and double chin of every face reshaped by a local warp around its
    // landmarks at the amounts `noseSlim`, `cheekPlump`, `smile`, `doubleChin`; a new image.
    static cv::Mat shapeFaces(const cv::Mat& image, const std::vector<Face>& faces, const Adjustments& adjustments);
    // Marks on the skin that stand out from its local median, faces left out, inpainted;
    // `amount` (0..1) lowers the contrast that counts. A new image.
    static cv::Mat removeTattoos(const cv::Mat& image, const PhotoAnalysis& analysis, double amount);
    // The image with its dark specks smaller than about 1.2 % of `scale` pixels closed and
    // softened: the stubble-free picture (CV_32FC3).
    static cv::Mat removeSpecks(const cv::Mat& image, double scale);
    // Strands well above the hair's mean lightness painted over with the mean hair colour and
    // the fine detail; `amount` limited to 0..1. C unchanged when no pixel is hair for sure.
    static cv::Mat coverGreyHair(const cv::Mat& c, const cv::Mat& hairMask, double amount);

    // Where the picture is sky (CV_32F of C's size): background that is blue or bright, fully
    // in the top 45 % of the picture and not at all below 80 %.
    static cv::Mat skyMask(const cv::Mat& c, const PhotoAnalysis& analysis);
    // The sky deepened by `enhance` (0..1), then painted with the gradient of `style` 1..4
    // ("Clear blue", "Sunset", "Dusk", "Overcast"; any other value none); a new image.
    static cv::Mat sky(const cv::Mat& c, const cv::Mat& mask, std::int64_t style, double enhance);
};
