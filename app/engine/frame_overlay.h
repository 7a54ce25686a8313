#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/engine/watermark.h"

// A frame image laid over the whole photo, then the inner watermark, if any, over the frame.
// Its own watermark fields are those of the inner watermark (none: empty, position 8, size 0,
// opacity 0) and are not drawn by themselves.
class FrameOverlay : public Watermark {
public:
    FrameOverlay(std::vector<std::uint8_t> frame, std::optional<Watermark> watermark);

    const std::vector<std::uint8_t>& frame() const { return frame_; }
    const std::optional<Watermark>& watermark() const { return watermark_; }

    // Draws the frame (stretched to the photo) and then the watermark onto `image` in place;
    // an empty or non-CV_8UC3 image is left as it is. A frame that is no 8-bit image with
    // alpha, or whose drawing fails, throws std::runtime_error "The frame image cannot be
    // used: …"; the watermark fails as `Watermark::apply` does. A frame clear everywhere draws
    // nothing and succeeds.
    void apply(cv::Mat& image) const override;

private:
    std::vector<std::uint8_t> frame_;
    std::optional<Watermark> watermark_;
};
