/*
 * Parses arbitrary bytes as a cube table and applies a table that reads to a small random picture
 * at 0.7. A std::runtime_error counts as a refusal.
 */
#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <stdexcept>
#include <string_view>

#include "app/engine/lut3d.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const Lut3d table = Lut3d::parseCube({reinterpret_cast<const char*>(data), size});
        cv::Mat image(4, 5, CV_8UC3);
        cv::randu(image, 0, 256);
        table.applyInPlace(image, 0.7);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
