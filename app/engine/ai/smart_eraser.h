#pragma once

#include <functional>
#include <opencv2/core.hpp>
#include <string_view>
#include <vector>

#include "app/models/erase_stroke.h"

class AiModels;

// Removes what the user painted over: the inpainting network fills a square around the
// painted area at 512 x 512, blended back with a soft edge; the rest of the photo is copied.
class SmartEraser {
public:
    SmartEraser() = delete;

    // Called with a step's name ("crop resize", "forward", "resize back", "blur", "blend")
    // and the square it worked on, right after that step.
    using StepCallback = std::function<void(std::string_view step, const cv::Rect& square)>;

    // A new image (`image` CV_8UC3, BGR, is not changed) with the strokes filled in; an
    // unchanged copy without painted points. A painted area longer than the image's shorter
    // side is covered by overlapping squares of that side, each erased on the result of the
    // one before. Throws the network's and OpenCV's errors.
    static cv::Mat erase(const cv::Mat& image, const std::vector<EraseStroke>& strokes, AiModels& models,
                         const StepCallback& onStep = {});
};
