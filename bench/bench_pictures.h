#pragma once

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "app/engine/lut3d.h"

// An empty folder of this name under the temporary folder, emptied when it exists.
inline std::filesystem::path emptyTempFolder(const std::string& name) {
    const std::filesystem::path made = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(made);
    std::filesystem::create_directories(made);
    return made;
}

// A camera-like 6000 x 4000 picture: smooth tones with fine noise, which JPEG compresses as it
// does a photo (the tones come from OpenCV's random state, so callers may seed it).
inline cv::Mat cameraLikePicture() {
    cv::Mat small(40, 60, CV_8UC3);
    cv::randu(small, 30, 226);
    cv::Mat image;
    cv::resize(small, image, cv::Size(6000, 4000), 0, 0, cv::INTER_CUBIC);
    cv::Mat noise(image.size(), CV_8UC3);
    cv::randn(noise, 0, 6);
    image += noise;
    return image;
}

// The benchmarks' look: a baked 33-point table that moves every channel, written as a look
// file at `file`, whose path it answers.
inline std::string writeBenchLook(const std::filesystem::path& file) {
    const Lut3d look = Lut3d::generate([](double r, double g, double b) {
        return std::array<double, 3>{r * 0.9 + 0.05, g * g, 1 - b * 0.8};
    });
    const std::vector<std::uint8_t> bytes = look.encode();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file.string();
}
