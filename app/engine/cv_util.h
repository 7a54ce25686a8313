#pragma once

#include <opencv2/core.hpp>
#include <vector>

// The channels of an image as separate one-channel images, and back.
namespace engine {

std::vector<cv::Mat> splitMat(const cv::Mat& image);
cv::Mat mergeMats(const std::vector<cv::Mat>& planes);

}  // namespace engine
