#pragma once

#include <array>
#include <filesystem>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

// Writes the synthetic AI networks of make_models.py; each throws std::runtime_error with the
// generator's exit status when it fails.
namespace testmodels {

// A face the detector finds: its box in pixels of the detection image and, optionally, its
// five landmarks (x, y pairs in pixels); without them the generator places them in the box.
struct DetectedFace {
    double x = 0, y = 0, w = 0, h = 0;
    std::vector<double> landmarks{};
};

// One row of colour weights (red, green, blue) per class, and one bias per class.
struct SegmenterWeights {
    std::vector<std::array<double, 3>> weights;
    std::vector<double> bias;
};

// By default each pure colour is a class (blue: background, yellow: hair, magenta: body
// skin, green: face skin, red: clothes), answered as raw scores.
void writeSegmenter(const std::filesystem::path& file, const SegmenterWeights* weights = nullptr);
// A detector for detection images of `size` that finds `faces`, in that order.
void writeDetector(const std::filesystem::path& file, cv::Size size, const std::vector<DetectedFace>& faces);
void writeInpainter(const std::filesystem::path& file);

// A models folder (made when missing) with the three networks; the detector as above.
std::filesystem::path writeModels(const std::filesystem::path& folder, cv::Size detectionSize,
                                  const std::vector<DetectedFace>& faces);

}  // namespace testmodels
