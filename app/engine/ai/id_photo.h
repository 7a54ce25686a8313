#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

#include "app/engine/ai/id_photo_spec.h"

class PhotoAnalysis;

// Document photos from a portrait: the background made plain, the head scaled and placed as
// the format asks, at 300 dots per inch.
class IdPhoto {
public:
    IdPhoto() = delete;

    // The JPEG of the photo (`image` CV_8UC3, BGR, edited) at the size `spec` gives, turned by
    // `angle` degrees (positive: anticlockwise) about the face, on `background` (0xAARRGGBB;
    // alpha unused); with two copies or more, a 4 x 6 inch sheet of as many as fit, with cut
    // guides. Throws "No face found in this photo" and "Could not encode ID photo".
    static std::vector<std::uint8_t> render(const cv::Mat& image, const PhotoAnalysis& analysis,
                                            const IdPhotoSpec& spec, std::uint32_t background, int copies,
                                            double angle);

private:
    static cv::Mat _single(const cv::Mat& image, const PhotoAnalysis& analysis, const IdPhotoSpec& spec,
                           std::uint32_t background, double angle);
    static cv::Mat _sheet(const cv::Mat& single, const IdPhotoSpec& spec, int copies);
    // The JPEG's JFIF header set to 300 x 300 dots per inch; other bytes unchanged.
    static std::vector<std::uint8_t> _withDpi(std::vector<std::uint8_t> bytes);
    // OpenCV's (blue, green, red) of the colour.
    static cv::Scalar _scalar(std::uint32_t colour);
};
