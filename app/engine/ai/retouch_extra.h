#pragma once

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
};
