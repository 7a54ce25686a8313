#include "app/engine/cv_util.h"

namespace engine {

std::vector<cv::Mat> splitMat(const cv::Mat& image) {
    std::vector<cv::Mat> planes;
    cv::split(image, planes);
    return planes;
}

cv::Mat mergeMats(const std::vector<cv::Mat>& planes) {
    cv::Mat merged;
    cv::merge(planes, merged);
    return merged;
}

}  // namespace engine
