#pragma once

#include <QString>
#include <cstdint>
#include <new>
#include <opencv2/core.hpp>
#include <span>
#include <stdexcept>

// Frames and watermarks are drawn from encoded images that carry their own transparency.
namespace engine {

// `bytes` decoded as they are when they hold an 8-bit image with an alpha channel
// (CV_8UC4); otherwise an empty image.
cv::Mat decodeOverlay(std::span<const std::uint8_t> bytes);

// The same, but bytes that are no such image throw std::runtime_error saying why, in the
// interface language.
cv::Mat requireOverlay(std::span<const std::uint8_t> bytes);

// Runs `draw`; a failure is thrown again as std::runtime_error of the text `describe` makes of
// its message, but a lack of memory passes on as it is, since the export answers it by trying a
// smaller size.
template <typename Draw, typename Describe>
void drawOrDescribe(Draw&& draw, Describe&& describe) {
    try {
        draw();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        throw std::runtime_error(describe(QString::fromUtf8(error.what())).toStdString());
    }
}

}  // namespace engine
