#pragma once

#include <opencv2/core.hpp>
#include <span>

#include "app/engine/ai/photo_analysis.h"

namespace retouch {

// The analysis's mask of `classes` at `size` and `feather` (PhotoAnalysis::mask) with the
// same values, made without its full-size blur. Every step of that mask (the grid's linear
// enlargement, the bounded Gaussian's shrink, blur and cubic enlargement) is a linear filter
// along one axis at a time, so the mask is columns x grid x rows: the grid's columns run
// through the steps down the picture (a kGrid-wide image), the grid's rows through the steps
// across it (one response per cell), and each pixel sums the few cells whose response reaches
// it, where the full-size blur would take dozens of taps twice.
cv::Mat softMask(const PhotoAnalysis& analysis, std::span<const ai::Segment> classes, cv::Size size,
                 double feather = 0.004);

}  // namespace retouch
